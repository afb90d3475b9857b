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

// Seconds of sound in an MP3 file, counted frame by frame as a decoder finds them (each frame
// header gives its samples and its length), not from what a tag or a Xing header says: ID3v2 tags
// at the start are skipped by their stated size and are no sound, and bytes that are no frame are
// stepped over one at a time as a decoder searching for the next frame would. Counting stops once
// past `stopAfter` seconds, so a file holding hours costs no more than one holding that much.
double mp3Seconds(const std::uint8_t* data, std::size_t size, double stopAfter);

// The sound played `pitch` times faster (an octave up at 2), by linear interpolation.
std::vector<std::int16_t> resampleForPitch(const std::int16_t* samples, std::size_t frames,
                                           int channels, double pitch);

}  // namespace engine::sdl
