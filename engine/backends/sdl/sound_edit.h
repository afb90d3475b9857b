// Small edits of decoded sound, done once when an effect is loaded: cutting the quiet lead-in a
// decoder may leave, and resampling for a pitch. Samples are interleaved signed 16-bit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine::sdl {

// Frames at the start whose every sample is below -70 dBFS, but at most `maxFrames`; 0 when the
// whole sound is that quiet (a silent file is left as it is).
std::size_t quietLeadFrames(const std::int16_t* samples, std::size_t frames, int channels,
                            std::size_t maxFrames);

// The sound played `pitch` times faster (an octave up at 2), by linear interpolation.
std::vector<std::int16_t> resampleForPitch(const std::int16_t* samples, std::size_t frames,
                                           int channels, double pitch);

}  // namespace engine::sdl
