/*
 * Accepts each sound call without making a sound: playing and preloading report success, so the
 * engine sees no failed asset, and the calls that stop, pause, resume, release or set volume do
 * nothing.
 */
#include "engine/backends/template/audio.h"

namespace engine::templ {

bool AudioDevice::playMusic(const std::string&, bool) { return true; }
void AudioDevice::stopMusic() {}
void AudioDevice::pauseMusic() {}
void AudioDevice::resumeMusic() {}
void AudioDevice::setMusicVolume(float) {}
bool AudioDevice::playEffect(const std::string&, bool, float, float, float) { return true; }
void AudioDevice::stopAllEffects() {}
void AudioDevice::pauseAllEffects() {}
void AudioDevice::resumeAllEffects() {}
bool AudioDevice::preloadEffect(const std::string&) { return true; }
void AudioDevice::releaseEffectsExcept(const std::set<std::string>&) {}

}  // namespace engine::templ
