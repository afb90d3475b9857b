// Measures what the desktop player showed and played, for the Xvfb tests:
//   desktop_probe match SHOT.png PICTURE.png     share of pixels that look like PICTURE (0..1)
//   desktop_probe find OUT.raw SOUND FROM TO      best likeness (0..1) of SOUND in OUT.raw starting
//                                                 between FROM and TO seconds, and where:
//                                                 "<likeness> <seconds>"
//   desktop_probe level OUT.raw FROM TO           loudest sample between FROM and TO s, in dBFS
// OUT.raw is what SDL's disk driver wrote: 48 kHz, stereo, signed 16-bit.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/images.h"

namespace {

// Turns screenshots and recordings into arrays in memory and boils a comparison down to one short
// line on stdout. The main function picks the command by its name and exact argument count.
// Pictures go through decodeFile and are compared pixel by pixel; recordings go through
// readRawMono, and find sets one against a sound from decodeMono, both thinned by decimate so that
// offsets share one time scale. Exit code 0 means a figure was printed, 2 that a message went to
// stderr instead.
constexpr int kRate = 48000;
constexpr int kDecimate = 4;  // compare at 12 kHz: plenty to tell sounds apart, quick to search

std::vector<float> readRawMono(const std::string& path) {
    std::ifstream f(path, std::ios::binary | std::ios::ate);
    if (!f) return {};
    // Opening at the end makes the read position the file's size in bytes.
    const auto size = static_cast<std::size_t>(f.tellg());
    f.seekg(0);
    std::vector<std::int16_t> s(size / 2);
    f.read(reinterpret_cast<char*>(s.data()), static_cast<std::streamsize>(s.size() * 2));
    std::vector<float> mono(s.size() / 2);
    // The two samples add as ints, so they cannot overflow; dividing by 65536 averages them and
    // scales to -1..1: 16384 on both sides gives 0.5.
    for (std::size_t i = 0; i < mono.size(); ++i) mono[i] = (s[2 * i] + s[2 * i + 1]) / 65536.0f;
    return mono;
}

// Decodes with the same mixer the player uses, into the same format.
std::vector<float> decodeMono(const std::string& path) {
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, 1024) != 0)
        return {};
    // Loading converts to the format the mixer was opened with, so it has to follow Mix_OpenAudio;
    // 4 bytes then make one stereo frame.
    Mix_Chunk* c = Mix_LoadWAV(path.c_str());
    std::vector<float> mono;
    if (c) {
        const auto* s = reinterpret_cast<const std::int16_t*>(c->abuf);
        mono.resize(c->alen / 4);
        for (std::size_t i = 0; i < mono.size(); ++i)
            mono[i] = (s[2 * i] + s[2 * i + 1]) / 65536.0f;
        Mix_FreeChunk(c);
    }
    Mix_CloseAudio();
    SDL_Quit();
    return mono;
}

// Averages each group of four samples rather than picking one, which damps tones too high for the
// lower rate. Up to three left over at the end are dropped.
std::vector<float> decimate(const std::vector<float>& x) {
    std::vector<float> out(x.size() / kDecimate);
    for (std::size_t i = 0; i < out.size(); ++i) {
        float sum = 0;
        for (int k = 0; k < kDecimate; ++k) sum += x[i * kDecimate + k];
        out[i] = sum / kDecimate;
    }
    return out;
}

bool decodeFile(const std::string& path, engine::Image& out) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The buffer iterators leave the stream's state alone, so this tests whether the file opened.
    return in.good() || in.eof()
               ? engine::decodePng(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                   bytes.size(), out)
               : false;
}

int match(const std::string& shotPath, const std::string& picturePath) {
    engine::Image shot;
    engine::Image picture;
    if (!decodeFile(shotPath, shot) || !decodeFile(picturePath, picture)) {
        std::fprintf(stderr, "cannot read %s or %s\n", shotPath.c_str(), picturePath.c_str());
        return 2;
    }
    if (shot.width != picture.width || shot.height != picture.height) {
        std::fprintf(stderr, "sizes differ: %dx%d and %dx%d\n", shot.width, shot.height,
                     picture.width, picture.height);
        return 2;
    }
    std::size_t alike = 0;
    const std::size_t n = static_cast<std::size_t>(shot.width) * shot.height;
    for (std::size_t i = 0; i < n; ++i) {
        bool same = true;
        // Alpha is ignored, and each colour channel may be off by 24: 100 against 124 is alike,
        // against 125 not.
        for (int c = 0; c < 3; ++c)
            same = same && std::abs(shot.rgba[i * 4 + c] - picture.rgba[i * 4 + c]) <= 24;
        alike += same;
    }
    std::printf("%.3f\n", static_cast<double>(alike) / static_cast<double>(n));
    return 0;
}

int find(const std::string& rawPath, const std::string& soundPath, double from, double to) {
    const std::vector<float> out = decimate(readRawMono(rawPath));
    std::vector<float> sound = decodeMono(soundPath);
    if (out.empty() || sound.empty()) {
        std::fprintf(stderr, "cannot read %s or %s\n", rawPath.c_str(), soundPath.c_str());
        return 2;
    }
    // The sound's first 150 ms from where it becomes audible: its attack is what sets it apart.
    const auto start =
        std::find_if(sound.begin(), sound.end(), [](float v) { return std::abs(v) > 0.001f; });
    std::vector<float> head(start, sound.end());
    // At most 7200 samples, 1800 once decimated. A sound that is never audible leaves none, and
    // the result is 0.000 0.000.
    head.resize(std::min<std::size_t>(head.size(), kRate * 15 / 100));
    const std::vector<float> t = decimate(head);
    double tt = 0;
    for (float v : t) tt += static_cast<double>(v) * v;
    const std::size_t n = t.size();
    const auto first = static_cast<std::size_t>(from * kRate / kDecimate);
    double best = 0;
    std::size_t bestAt = 0;
    const auto last = static_cast<std::size_t>(to * kRate / kDecimate);
    // FROM and TO bound where the sound starts, not where it ends; the whole head must still fit
    // in the recording.
    for (std::size_t k = first; k <= last && k + n <= out.size(); ++k) {
        double dot = 0;
        double xx = 0;
        for (std::size_t i = 0; i < n; ++i) {
            dot += static_cast<double>(out[k + i]) * t[i];
            xx += static_cast<double>(out[k + i]) * out[k + i];
        }
        // Silence has no shape to compare and would divide by zero.
        if (xx <= 0 || tt <= 0) continue;
        // Dividing by both energies takes loudness out: the same sound at half volume still scores
        // 1.
        const double r = dot / std::sqrt(xx * tt);
        // On a tie the earliest place wins.
        if (r > best) {
            best = r;
            bestAt = k;
        }
    }
    // The time is that of the first audible sample, after any leading silence in the sound file:
    // offset 18000 prints 1.500.
    std::printf("%.3f %.3f\n", best, static_cast<double>(bestAt) * kDecimate / kRate);
    return 0;
}

int level(const std::string& rawPath, double from, double to) {
    const std::vector<float> out = readRawMono(rawPath);
    // Full-rate offsets here, as nothing was decimated; both ends are held to the recording's
    // length.
    const auto a = std::min(out.size(), static_cast<std::size_t>(from * kRate));
    const auto b = std::min(out.size(), static_cast<std::size_t>(to * kRate));
    float peak = 0;
    for (std::size_t i = a; i < b; ++i) peak = std::max(peak, std::abs(out[i]));
    // Full scale is 0 dB and 0.5 prints -6.0; -200.0 stands for silence or an empty range, where
    // the logarithm has no finite value.
    std::printf("%.1f\n", peak > 0 ? 20 * std::log10(peak) : -200.0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "match" && argc == 4) return match(argv[2], argv[3]);
    if (what == "find" && argc == 6)
        return find(argv[2], argv[3], std::atof(argv[4]), std::atof(argv[5]));
    if (what == "level" && argc == 5) return level(argv[2], std::atof(argv[3]), std::atof(argv[4]));
    std::fprintf(stderr,
                 "usage: desktop_probe match SHOT PICTURE | find OUT.raw SOUND FROM TO | level "
                 "OUT.raw FROM TO\n");
    return 2;
}
