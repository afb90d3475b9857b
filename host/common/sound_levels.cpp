/*
 * Multiplies each requested volume by its fixed level on the way through: 0.5 at level 0.4 sends
 * 0.2.
 */
#include "host/common/sound_levels.h"

void SoundLevels::setMusicVolume(float volume) {
    musicVolume_ = volume;
    device_.setMusicVolume(volume * music_);
}

bool SoundLevels::playEffect(const std::string& path, bool loop, float pitch, float pan,
                             float gain) {
    return device_.playEffect(path, loop, pitch, pan, gain * effects_);
}
