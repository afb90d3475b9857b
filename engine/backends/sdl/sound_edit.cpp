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

namespace {

struct Mp3Frame {
    std::size_t bytes = 0;  // 0 for a free-format frame, whose length its header does not give
    int samples = 0;
    int rate = 0;
};

bool mp3Frame(const std::uint8_t* p, Mp3Frame& f) {
    if (p[0] != 0xff || (p[1] & 0xe0) != 0xe0) return false;
    const int version = (p[1] >> 3) & 3;  // 0 MPEG 2.5, 1 reserved, 2 MPEG 2, 3 MPEG 1
    const int layer = (p[1] >> 1) & 3;    // 1 III, 2 II, 3 I
    const int bitrateIndex = p[2] >> 4;
    const int rateIndex = (p[2] >> 2) & 3;
    if (version == 1 || layer == 0 || bitrateIndex == 15 || rateIndex == 3) return false;
    static constexpr int kRates[3] = {44100, 48000, 32000};
    static constexpr short kBitrates[2][3][15] = {
        {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
        {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
    const bool mpeg1 = version == 3;
    f.rate = kRates[rateIndex] / (mpeg1 ? 1 : version == 2 ? 2 : 4);
    const int layerIndex = 3 - layer;  // 0 I, 1 II, 2 III
    const long bitrate = 1000L * kBitrates[mpeg1 ? 0 : 1][layerIndex][bitrateIndex];
    const int padding = (p[2] >> 1) & 1;
    if (layerIndex == 0) {
        f.samples = 384;
        f.bytes = static_cast<std::size_t>((12 * bitrate / f.rate + padding) * 4);
    } else {
        f.samples = layerIndex == 2 && !mpeg1 ? 576 : 1152;
        f.bytes = static_cast<std::size_t>(f.samples / 8 * bitrate / f.rate + padding);
    }
    return true;
}

}  // namespace

double mp3Seconds(const std::uint8_t* data, std::size_t size, double stopAfter) {
    std::size_t at = 0;
    // ID3v2 tags, one after another: "ID3", version, flags, a size of 7 bits a byte.
    while (size - at >= 10 && data[at] == 'I' && data[at + 1] == 'D' && data[at + 2] == '3') {
        const std::uint8_t* s = data + at + 6;
        if ((s[0] | s[1] | s[2] | s[3]) & 0x80) break;
        std::size_t tag =
            (std::size_t{s[0]} << 21) | (std::size_t{s[1]} << 14) | (std::size_t{s[2]} << 7) | s[3];
        tag += 10 + ((data[at + 5] & 0x10) ? 10 : 0);  // the header, and a footer if flagged
        at = tag >= size - at ? size : at + tag;
    }
    double seconds = 0;
    Mp3Frame f;
    while (size - at >= 4 && seconds <= stopAfter) {
        if (!mp3Frame(data + at, f)) {
            ++at;
            continue;
        }
        seconds += static_cast<double>(f.samples) / f.rate;
        // A free-format frame: the next one is searched for beyond its header.
        at += std::max<std::size_t>(f.bytes, 4);
        if (at > size) break;
    }
    return seconds;
}

}  // namespace engine::sdl
