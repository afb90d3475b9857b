/*
 * Scans and resamples interleaved 16-bit sound, frame by frame, without changing the input. Both
 * functions count in frames and multiply by the channel count, taken as at least 1, to find a
 * sample.
 */
#include "engine/backends/sdl/sound_edit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace engine::sdl {

namespace {
// -70 dBFS of full scale (32768): a decoder's padding is digital silence, while the softest
// opening consonant of a spoken word sits near -60 dBFS, so this stays well clear of it.
constexpr int kQuiet = 10;
}  // namespace

std::size_t quietLeadFrames(const std::int16_t* samples, std::size_t frames, int channels,
                            std::size_t maxFrames) {
    const std::size_t ch = static_cast<std::size_t>(std::max(channels, 1));
    const std::size_t limit = std::min(frames, maxFrames);
    std::size_t lead = 0;
    // One loud sample in any channel ends the lead, so no channel loses its opening.
    for (; lead < limit; ++lead) {
        const std::int16_t* f = samples + lead * ch;
        if (std::any_of(f, f + ch,
                        [](std::int16_t s) { return std::abs(static_cast<int>(s)) >= kQuiet; }))
            break;
    }
    if (lead == frames) return 0;
    return lead;
}

std::vector<std::int16_t> resampleForPitch(const std::int16_t* samples, std::size_t frames,
                                           int channels, double pitch) {
    const std::size_t ch = static_cast<std::size_t>(std::max(channels, 1));
    if (frames < 2 || !(pitch > 0))
        return std::vector<std::int16_t>(samples, samples + frames * ch);
    // The last output frame must not pass the last input frame: 5 frames at pitch 2 give floor(4 /
    // 2) + 1 = 3, read at 0, 2 and 4.
    const auto outFrames =
        static_cast<std::size_t>(std::floor(static_cast<double>(frames - 1) / pitch)) + 1;
    std::vector<std::int16_t> out(outFrames * ch);
    for (std::size_t i = 0; i < outFrames; ++i) {
        const double at = static_cast<double>(i) * pitch;
        // Capped at frames - 2 so that j + 1 exists. In that example position 4 gives j = 3 and f
        // = 1, which is exactly the last frame.
        const std::size_t j = std::min(static_cast<std::size_t>(at), frames - 2);
        const double f = std::min(at - static_cast<double>(j), 1.0);
        for (std::size_t c = 0; c < ch; ++c) {
            const double v = samples[j * ch + c] * (1 - f) + samples[(j + 1) * ch + c] * f;
            // A blend of two 16-bit samples with f from 0 to 1 stays between them, so the cast
            // cannot overflow.
            out[i * ch + c] = static_cast<std::int16_t>(std::lround(v));
        }
    }
    return out;
}

}  // namespace engine::sdl
