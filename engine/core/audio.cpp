/*
 * Forwards sound requests to the current device, tracing playback and volume calls first, so a
 * request is on record even when the device then refuses it. A file that cannot be played is
 * reported as a broken asset, and the caller gets no failure back. Holds are shared pointers to
 * file names, which the release pass gathers into the set the device must keep.
 */
#include "engine/core/audio.h"

#include <algorithm>

#include "engine/core/engine.h"

namespace engine {

void Audio::playBackgroundMusic(const std::string& file, bool loop) {
    // Named as the store has it: a language's own file by its folder, an English one as asked.
    engine_.trace().emit("music", {{"file", engine_.files().located(file)}, {"loop", loop}});
    if (!device_->playMusic(file, loop)) engine_.reportBrokenAsset(file, "unplayable music");
}

void Audio::stopBackgroundMusic() {
    engine_.trace().emit("music_stop");
    device_->stopMusic();
}

void Audio::pauseBackgroundMusic() {
    engine_.trace().emit("music_pause");
    device_->pauseMusic();
}

void Audio::resumeBackgroundMusic() {
    engine_.trace().emit("music_resume");
    device_->resumeMusic();
}

void Audio::setBackgroundMusicVolume(float volume) {
    // Out-of-range values are pulled in, so 1.4 is stored, traced and sent as 1.
    musicVolume_ = std::clamp(volume, 0.0f, 1.0f);
    engine_.trace().emit("music_volume", {{"value", musicVolume_}});
    device_->setMusicVolume(musicVolume_);
}

void Audio::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    engine_.trace().emit("effect", {{"file", engine_.files().located(file)}, {"loop", loop}});
    if (!device_->playEffect(file, loop, pitch, pan, gain)) {
        engine_.reportBrokenAsset(file, "unplayable sound effect");
    }
}

void Audio::stopAllEffects() {
    engine_.trace().emit("effects_stop");
    device_->stopAllEffects();
}

void Audio::pauseAllEffects() {
    engine_.trace().emit("effects_pause");
    device_->pauseAllEffects();
}

void Audio::resumeAllEffects() {
    engine_.trace().emit("effects_resume");
    device_->resumeAllEffects();
}

void Audio::preloadEffect(const std::string& file) {
    if (!device_->preloadEffect(file)) engine_.reportBrokenAsset(file, "unplayable sound effect");
}

Audio::EffectHold Audio::holdEffect(const std::string& file) {
    // A failed decode is only reported; the caller still gets a hold.
    preloadEffect(file);
    auto hold = std::make_shared<const std::string>(file);
    // Stored as a weak pointer, so this list never keeps a sound held by itself.
    holds_.push_back(hold);
    return hold;
}

void Audio::releaseUnheldEffects() {
    std::set<std::string> keep;
    // Collects the names still held and drops expired entries in one pass. Two holds on one file
    // give one name, which stays until both are gone.
    std::erase_if(holds_, [&](const std::weak_ptr<const std::string>& w) {
        const EffectHold hold = w.lock();
        if (hold) keep.insert(*hold);
        return !hold;
    });
    device_->releaseEffectsExcept(keep);
}

}  // namespace engine
