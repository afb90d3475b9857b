// The frame step's cost in a browser: the native frame benchmark's busiest moment of each screen
// (one second in, curtain and drops under way, 50 bursts; no painting), stepped inside the page
// and timed there. bench/web loads it and compares it with the native figure of the same run.
#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "bench/bench_screens.h"
#include "engine/core/frame.h"
#include "game/Screens.h"

namespace {

constexpr double kBusyFrom = 1.0;
constexpr int kBusyFrames = 30;
constexpr int kBursts = 50;
constexpr int kIterations = 20;
// Where the module's preloaded file system keeps the assets.
constexpr const char* kAssets = "/assets";

}  // namespace

// Mean microseconds of one frame step on `screen` at its busiest, over 20 fresh stages of 30
// frames; -1 for a screen that is not in the table.
extern "C" EMSCRIPTEN_KEEPALIVE double tinystage_bench_busiest_us(const char* screen) {
    const ScreenEntry* entry = screens().named(screen);
    if (!entry) return -1;
    double total = 0;
    for (int i = 0; i < kIterations; ++i) {
        auto e = std::make_unique<engine::Engine>(engine::Backends{
            nullptr, nullptr, nullptr, nullptr, nullptr, bench::assetFiles(kAssets)});
        bench::prepareStage(*e);
        e->stage().runWithScene(entry->createScene());
        while (e->stage().time() < kBusyFrom - 1e-9) engine::stepFrame(*e);
        bench::addBursts(*e, kBursts);
        const auto t0 = std::chrono::steady_clock::now();
        for (int f = 0; f < kBusyFrames; ++f) engine::stepFrame(*e);
        total += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0)
                     .count() /
                 kBusyFrames;
    }
    return total / kIterations;
}

// The screens' names, one a line, for the page to ask about.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tinystage_bench_screens() {
    static std::string names;
    names.clear();
    for (const auto& s : screens()) names += std::string(s.name) + "\n";
    return names.c_str();
}
