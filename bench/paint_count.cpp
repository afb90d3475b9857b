// Instructions per idle frame of the main, level and piano screens with painting: the player's
// own painter on SDL's software renderer drawing to a window surface (SDL's dummy video driver,
// so no display is needed), counted by callgrind. The real window's processor time swings with
// the machine's load; these counts do not, and they show where a change to the painter goes.
// Run under `valgrind --tool=callgrind --instr-atstart=no`; each screen is dumped on its own.
// With --pixels it runs natively instead and prints, per screen, the pixels the painter painted
// again and sent to the display a frame (and in how many rectangles) against the pixels that
// truly differ from the frame before (the window surface compared with its copy of the last).
//   paint_count [--size WIDTHxHEIGHT] [--pixels] SCREEN...   (1024x768 by default)
#include <SDL.h>
#include <valgrind/callgrind.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/bench_screens.h"
#include "engine/backends/sdl/platform.h"
#include "engine/core/frame.h"
#include "game/Screens.h"

namespace {

constexpr int kFrames = 120;

// Pixels whose colour differs between the surface and `last` (its unused byte aside); `last`
// takes the surface's pixels.
long changedPixels(SDL_Surface* s, std::vector<std::uint32_t>& last) {
    const std::size_t w = static_cast<std::size_t>(s->w);
    last.resize(w * s->h);
    long changed = 0;
    for (int y = 0; y < s->h; ++y) {
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(s->pixels) +
                                                   static_cast<std::ptrdiff_t>(y) * s->pitch);
        std::uint32_t* before = last.data() + y * w;
        for (std::size_t x = 0; x < w; ++x) {
            if ((row[x] ^ before[x]) & 0x00ffffffu) ++changed;
            before[x] = row[x];
        }
    }
    return changed;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    const char* assets = std::getenv("TINYSTAGE_ASSETS");
    engine::sdl::WindowOptions options;
    options.renderer = engine::sdl::RendererChoice::Software;
    int first = 1;
    if (argc > 2 && !std::strcmp(argv[1], "--size")) {
        if (std::sscanf(argv[2], "%dx%d", &options.width, &options.height) != 2) {
            std::fprintf(stderr, "paint_count: --size WIDTHxHEIGHT\n");
            return 2;
        }
        first = 3;
    }
    bool pixelsOnly = false;
    if (first < argc && !std::strcmp(argv[first], "--pixels")) {
        pixelsOnly = true;
        ++first;
    }
    engine::sdl::SdlPlatform platform(options);
    if (!platform.ok()) {
        std::fprintf(stderr, "paint_count: no window: %s\n", platform.error().c_str());
        return 2;
    }
    auto* painter = dynamic_cast<engine::sdl::SdlRenderer*>(platform.renderer());
    if (pixelsOnly && !painter) {
        std::fprintf(stderr, "paint_count: not the software painter\n");
        return 2;
    }
    std::printf("{\"frames\":%d", kFrames);
    for (int i = first; i < argc; ++i) {
        engine::Engine e(
            engine::Backends{platform.renderer(), nullptr, nullptr, nullptr, nullptr,
                             bench::assetFiles(assets ? assets : TINYSTAGE_BENCH_ASSETS)});
        bench::prepareStage(e);
        e.stage().runWithScene(screens().named(argv[i])->createScene());
        bench::runFrames(e, 6 * 60);  // curtains open, tiles dropped, in to the idle loop
        if (pixelsOnly) {
            SDL_Surface* surface = SDL_GetWindowSurface(platform.window());
            std::vector<std::uint32_t> last;
            changedPixels(surface, last);
            long pushed = 0, changed = 0, rects = 0;
            for (int f = 0; f < kFrames; ++f) {
                engine::stepFrame(e);
                pushed += painter->paintedPixels();
                rects += static_cast<long>(painter->paintedRects().size());
                changed += changedPixels(surface, last);
            }
            std::printf(",\"%s\":{\"pushed\":%.1f,\"changed\":%.1f,\"rects\":%.1f}", argv[i],
                        pushed / static_cast<double>(kFrames),
                        changed / static_cast<double>(kFrames),
                        rects / static_cast<double>(kFrames));
            continue;
        }
        CALLGRIND_START_INSTRUMENTATION;
        CALLGRIND_ZERO_STATS;
        bench::runFrames(e, kFrames);
        CALLGRIND_DUMP_STATS_AT(argv[i]);
        CALLGRIND_STOP_INSTRUMENTATION;
    }
    std::printf("}\n");
    return 0;
}
