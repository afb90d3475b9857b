/*
 * Logs sound calls instead of playing them, and answers each play or preload with whether its file
 * could be read. The log and the preloaded set hold bare file names, while the file check works on
 * the full path it was given.
 */
#include "engine/backends/recording/audio.h"

#include <new>

#include "engine/core/files.h"

namespace engine {

namespace {
std::string baseName(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

// Trimming follows the append, so the newest call is in the list when it is cut.
void RecordingAudioDevice::record(Call call) {
    calls_.push_back(std::move(call));
    keepRecent(calls_, window_);
}

// The first verdict for a name is kept, good or bad, so a file that changes later is not read
// again. No file store, a failed read, an empty file or running out of memory all count as
// unusable. With checking off, nothing is cached.
bool RecordingAudioDevice::usable(const std::string& name) {
    if (!checkFiles_) return true;
    if (auto it = usable_.find(name); it != usable_.end()) return it->second;
    Bytes bytes;
    std::string why;
    bool ok = false;
    try {
        ok = files_ && files_->read(name, kMaxSoundFileBytes, bytes, why) && !bytes.empty();
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    usable_.emplace(name, ok);
    return ok;
}

// The call is logged and the music counts as playing even when the file turns out unusable; only
// the result tells. Pausing leaves musicPlaying_ set, stopping clears it.
bool RecordingAudioDevice::playMusic(const std::string& path, bool loop) {
    record({"music", baseName(path), loop});
    music_ = baseName(path);
    musicPlaying_ = true;
    return usable(path);
}

void RecordingAudioDevice::stopMusic() {
    record({"music_stop", {}, false, 0});
    musicPlaying_ = false;
}

void RecordingAudioDevice::pauseMusic() { record({"music_pause", {}, false, 0}); }
void RecordingAudioDevice::resumeMusic() { record({"music_resume", {}, false, 0}); }

void RecordingAudioDevice::setMusicVolume(float volume) {
    record({"music_volume", {}, false, volume});
    volume_ = volume;
}

bool RecordingAudioDevice::playEffect(const std::string& path, bool loop, float, float, float) {
    record({"effect", baseName(path), loop});
    return usable(path);
}

void RecordingAudioDevice::stopAllEffects() { record({"effects_stop", {}, false, 0}); }
void RecordingAudioDevice::pauseAllEffects() { record({"effects_pause", {}, false, 0}); }
void RecordingAudioDevice::resumeAllEffects() { record({"effects_resume", {}, false, 0}); }
bool RecordingAudioDevice::preloadEffect(const std::string& path) {
    preloaded_.insert(baseName(path));
    return usable(path);
}

// `keep` is reduced to base names first, because preloaded_ holds those: "a/pop.ogg" keeps
// "pop.ogg".
void RecordingAudioDevice::releaseEffectsExcept(const std::set<std::string>& keep) {
    std::set<std::string> kept;
    for (const std::string& path : keep) kept.insert(baseName(path));
    std::erase_if(preloaded_, [&](const std::string& name) { return !kept.count(name); });
}

std::vector<std::string> RecordingAudioDevice::effects() const {
    std::vector<std::string> out;
    for (const auto& c : calls_) {
        if (c.what == "effect") out.push_back(c.file);
    }
    return out;
}

// Music and effects carry their file, as in "effect:pop.ogg"; other calls give the bare word, as
// in "music_stop".
std::vector<std::string> RecordingAudioDevice::whats() const {
    std::vector<std::string> out;
    for (const auto& c : calls_)
        out.push_back(c.what == "effect" || c.what == "music" ? c.what + ":" + c.file : c.what);
    return out;
}

}  // namespace engine
