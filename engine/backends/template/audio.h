// Template backend, sound: the skeleton a new platform's audio starts from. Copy this folder to
// engine/backends/<platform>/, rename the namespace and fill in each call; the comments say what
// the engine expects. It compiles as it is and plays nothing.
#pragma once

#include "engine/core/audio.h"

namespace engine::templ {

class AudioDevice final : public engine::AudioDevice {
  public:
    // Sounds arrive by asset name; read their bytes with files_->read(name, kMaxSoundFileBytes,
    // ...) (files_ is set by the engine). Return false when a sound cannot be read or decoded: the
    // engine then reports the asset once and the game plays on.
    bool playMusic(const std::string& name, bool loop) override;
    void stopMusic() override;  // keep the decoded music: it may be played again
    void pauseMusic() override;
    void resumeMusic() override;
    void setMusicVolume(float volume) override;  // 0..1
    // Pitch 1 is the file's own; pan -1 (left) .. 1 (right); gain 0..1. Start at once: a child's
    // tap must be heard without a frame's delay, and leading silence from the decoder trimmed.
    bool playEffect(const std::string& name, bool loop, float pitch, float pan,
                    float gain) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;  // the game goes to the background
    void resumeAllEffects() override;
    // Decode now so that a later play starts at once.
    bool preloadEffect(const std::string& name) override;
    // Free decoded effects not named in `keep`, except those still playing.
    void releaseEffectsExcept(const std::set<std::string>& keep) override;
};

}  // namespace engine::templ
