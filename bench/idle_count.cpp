// Instructions per idle frame of the piano screen, fresh and after 10,000 taps (each leaving its
// finished burst under the particle layer), counted by callgrind: a timing of a frame that costs
// under a microsecond swings by a third on a shared machine, an instruction count does not.
// Run under `valgrind --tool=callgrind --instr-atstart=no`; each measured stretch is dumped on
// its own ("fresh", "after"), and bench/run reads the totals back.
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>

#include "bench/bench_screens.h"
#include "engine/core/frame.h"
#include "game/Screens.h"

namespace {

constexpr int kTaps = 10000;
constexpr int kFrames = 600;

void measure(engine::Engine& e, const char* name) {
    CALLGRIND_START_INSTRUMENTATION;
    CALLGRIND_ZERO_STATS;
    bench::runFrames(e, kFrames);
    CALLGRIND_DUMP_STATS_AT(name);
    CALLGRIND_STOP_INSTRUMENTATION;
}

}  // namespace

int main() {
    const char* assets = std::getenv("TINYSTAGE_ASSETS");
    engine::Engine e(engine::Backends{nullptr, nullptr, nullptr, nullptr, nullptr,
                                      bench::assetFiles(assets ? assets : TINYSTAGE_BENCH_ASSETS)});
    bench::prepareStage(e);
    e.stage().runWithScene(screens().named("PianoView")->createScene());
    bench::runFrames(e, 5 * 60);  // curtain open
    measure(e, "fresh");
    const auto keys = bench::tapTargets(e, "PianoView");
    for (int i = 0; i < kTaps; ++i) {
        bench::tapAt(e, keys[static_cast<std::size_t>(i) % keys.size()]);
        bench::runFrames(e, 2);
    }
    bench::runFrames(e, 3 * 60);  // every burst over
    measure(e, "after");
    std::printf("{\"frames\":%d,\"kept\":%zu}\n", kFrames,
                bench::particleLayer(e)->children().size());
    return 0;
}
