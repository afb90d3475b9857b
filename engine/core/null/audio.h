// The null backend's sound: plays nothing and accepts everything. The engine falls back to it
// when no device is given or none could be opened.
#pragma once

#include "engine/core/audio.h"

namespace engine::null {

class AudioDevice final : public engine::AudioDevice {
  public:
    bool playMusic(const std::string&, bool) override { return true; }
    void stopMusic() override {}
    void pauseMusic() override {}
    void resumeMusic() override {}
    void setMusicVolume(float) override {}
    bool playEffect(const std::string&, bool, float, float, float) override { return true; }
    void stopAllEffects() override {}
    void pauseAllEffects() override {}
    void resumeAllEffects() override {}
    bool preloadEffect(const std::string&) override { return true; }
};

}  // namespace engine::null
