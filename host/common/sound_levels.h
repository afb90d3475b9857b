// A parent's volume settings: the game's own volumes scaled by the music and effects levels (0 to
// 1) before they reach the sound device, so the game's choices (a mute button, a quiet key) keep
// their meaning and nothing the game records changes.
#pragma once

#include <set>
#include <string>

#include "engine/core/audio.h"

class SoundLevels final : public engine::AudioDevice {
  public:
    SoundLevels(engine::AudioDevice& device, float music, float effects)
        : device_(device), music_(music), effects_(effects) {
        device_.setMusicVolume(music_);
    }

    bool playMusic(const std::string& path, bool loop) override {
        return device_.playMusic(path, loop);
    }
    void stopMusic() override { device_.stopMusic(); }
    void pauseMusic() override { device_.pauseMusic(); }
    void resumeMusic() override { device_.resumeMusic(); }
    void setMusicVolume(float volume) override;
    bool playEffect(const std::string& path, bool loop, float pitch, float pan,
                    float gain) override;
    void stopAllEffects() override { device_.stopAllEffects(); }
    void pauseAllEffects() override { device_.pauseAllEffects(); }
    void resumeAllEffects() override { device_.resumeAllEffects(); }
    bool preloadEffect(const std::string& path) override { return device_.preloadEffect(path); }
    void releaseEffectsExcept(const std::set<std::string>& keep) override {
        device_.releaseEffectsExcept(keep);
    }

  private:
    engine::AudioDevice& device_;
    float music_;
    float effects_;
    float musicVolume_ = 1.0f;  // the game's own
};
