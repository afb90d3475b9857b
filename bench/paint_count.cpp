// Instructions per idle frame of the main, level and piano screens with painting: the player's
// own painter on SDL's software renderer drawing to a window surface (SDL's dummy video driver,
// so no display is needed), counted by callgrind. The real window's processor time swings with
// the machine's load; these counts do not, and they show where a change to the painter goes.
// Run under `valgrind --tool=callgrind --instr-atstart=no`; each screen is dumped on its own.
//   paint_count [--size WIDTHxHEIGHT] SCREEN...   (the window's size, 1024x768 by default)
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/bench_screens.h"
#include "engine/backends/sdl/platform.h"
#include "engine/core/frame.h"
#include "game/Screens.h"

namespace {

constexpr int kFrames = 120;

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
    engine::sdl::SdlPlatform platform(options);
    if (!platform.ok()) {
        std::fprintf(stderr, "paint_count: no window: %s\n", platform.error().c_str());
        return 2;
    }
    long pixels = 0;
    for (int i = first; i < argc; ++i) {
        engine::Engine e(
            engine::Backends{platform.renderer(), nullptr, nullptr, nullptr, nullptr,
                             bench::assetFiles(assets ? assets : TINYSTAGE_BENCH_ASSETS)});
        bench::prepareStage(e);
        e.stage().runWithScene(screens().named(argv[i])->createScene());
        bench::runFrames(e, 6 * 60);  // curtains open, tiles dropped, in to the idle loop
        CALLGRIND_START_INSTRUMENTATION;
        CALLGRIND_ZERO_STATS;
        bench::runFrames(e, kFrames);
        CALLGRIND_DUMP_STATS_AT(argv[i]);
        CALLGRIND_STOP_INSTRUMENTATION;
        (void)pixels;
    }
    std::printf("{\"frames\":%d}\n", kFrames);
    return 0;
}
