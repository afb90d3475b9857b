// Frame cost on the headless core (timers, actions, particles and the draw list, no painting),
// per screen at its busiest, and on the piano before and after 10,000 taps; the heap each finished
// burst keeps; the touch dispatch cost; and the software painter's time per frame at 1024 x 768.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <string>

#include "bench/bench_screens.h"
#include "engine/backends/sdl/renderer.h"
#include "engine/core/frame.h"
#include "engine/core/particles.h"
#include "game/Screens.h"

// Live heap bytes, as the allocator really hands them out (usable size, not the asked size).
namespace {
std::atomic<long long> g_liveHeap{0};
}

void* operator new(std::size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    g_liveHeap.fetch_add(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
    return p;
}
void operator delete(void* p) noexcept {
    if (!p) return;
    g_liveHeap.fetch_sub(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kBusyFrom = 1.0;  // seconds after the screen shows: curtain and drops under way
constexpr int kBusyFrames = 30;
constexpr int kBursts = 50;
constexpr int kTaps = 10000;

std::string g_assets;

struct Stage {
    std::unique_ptr<engine::Engine> engine;
    explicit Stage(const ScreenEntry& s) {
        engine = std::make_unique<engine::Engine>(engine::Backends{
            nullptr, nullptr, nullptr, nullptr, nullptr, bench::assetFiles(g_assets)});
        bench::prepareStage(*engine);
        engine->stage().runWithScene(s.createScene());
    }
    void until(double seconds) {
        while (engine->stage().time() < seconds - 1e-9) engine::stepFrame(*engine);
    }
};

void busiest(benchmark::State& state, const ScreenEntry* screen) {
    double worst = 0;
    std::size_t quads = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Stage s(*screen);
        s.until(kBusyFrom);
        bench::addBursts(*s.engine, kBursts);
        state.ResumeTiming();
        double total = 0;
        for (int i = 0; i < kBusyFrames; ++i) {
            const auto t0 = Clock::now();
            engine::stepFrame(*s.engine);
            const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
            total += us;
            worst = std::max(worst, us);
        }
        quads = std::max(quads, s.engine->stage().drawList().quads.size());
        state.SetIterationTime(total / kBusyFrames * 1e-6);
        state.PauseTiming();
        s.engine.reset();
        state.ResumeTiming();
    }
    state.counters["worst_us"] = worst;
    state.counters["quads"] = static_cast<double>(quads);
}

// The piano showing, its curtain gone; with `taps`, after that many key taps whose bursts have
// all finished (the particle layer keeps every one, as the game does).
struct Piano {
    Stage stage{*screens().named("PianoView")};
    long long heapBefore = 0, heapHalf = 0, heapAfter = 0;
    std::size_t kept = 0;
    explicit Piano(int taps) {
        stage.until(5.0);
        engine::Engine& e = *stage.engine;
        const auto keys = bench::tapTargets(e, "PianoView");
        heapBefore = g_liveHeap.load();
        // In two halves, each left to finish: the second half's growth is what each further
        // finished burst keeps, without the one-off growth of buffers that are reused.
        for (int half = 0; half < 2; ++half) {
            for (int i = 0; i < taps / 2; ++i) {
                bench::tapAt(e, keys[static_cast<std::size_t>(i) % keys.size()]);
                bench::runFrames(e, 2);
            }
            stage.until(e.stage().time() + 3.0);
            (half == 0 ? heapHalf : heapAfter) = g_liveHeap.load();
        }
        kept = bench::particleLayer(e)->children().size();
    }
};

void idleFrame(benchmark::State& state, int taps) {
    Piano piano(taps);
    engine::Engine& e = *piano.stage.engine;
    for (auto _ : state) engine::stepFrame(e);
    state.counters["kept_children"] = static_cast<double>(piano.kept);
    state.counters["timers"] = static_cast<double>(e.scheduler().size());
    state.counters["actions"] = static_cast<double>(e.actions().size());
    state.counters["sizeof_system"] = static_cast<double>(sizeof(engine::ParticleSystem));
    if (taps > 0) {
        engine::Node* layer = bench::particleLayer(e);
        state.counters["usable_system"] =
            static_cast<double>(malloc_usable_size(layer->children().back().get()));
        state.counters["children_cap"] = static_cast<double>(layer->children().capacity());
    }
    state.counters["live_nodes"] = static_cast<double>(e.liveNodes());
    state.counters["active_systems"] = static_cast<double>(e.activeParticleSystems());
    if (taps > 0) {
        state.counters["heap_per_system"] =
            static_cast<double>(piano.heapAfter - piano.heapHalf) / (taps / 2);
        state.counters["heap_per_system_all"] =
            static_cast<double>(piano.heapAfter - piano.heapBefore) / taps;
    }
}

void touchDispatch(benchmark::State& state, int taps) {
    Piano piano(taps);
    engine::Engine& e = *piano.stage.engine;
    // A spot that hits nothing: the cost is the dispatcher's own.
    const engine::Vec2 empty{512, 40};
    for (auto _ : state) bench::tapAt(e, empty);
}

void softwarePaint(benchmark::State& state, const ScreenEntry* screen, bool busy) {
    Stage s(*screen);
    s.until(busy ? kBusyFrom : 5.0);
    if (busy) bench::addBursts(*s.engine, kBursts);
    bench::runFrames(*s.engine, 10);
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, 1024, 768, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
    {
        engine::sdl::SdlRenderer painter(r);
        const engine::DrawList& frame = s.engine->stage().drawList();
        painter.paint(frame);  // pictures become textures once, as in the first frame shown
        for (auto _ : state) painter.paint(frame);
        state.counters["quads"] = static_cast<double>(frame.quads.size());
    }
    s.engine.reset();
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(surface);
}

}  // namespace

int main(int argc, char** argv) {
    const char* assets = std::getenv("TINYSTAGE_ASSETS");
    g_assets = assets ? assets : TINYSTAGE_BENCH_ASSETS;
    for (const auto& s : screens()) {
        benchmark::RegisterBenchmark((std::string("busiest/") + s.name).c_str(), busiest, &s)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond)
            ->Iterations(20);
    }
    benchmark::RegisterBenchmark("idle/PianoView/fresh", idleFrame, 0)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("idle/PianoView/after_10k_taps", idleFrame, kTaps)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("touch/PianoView/fresh", touchDispatch, 0)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("touch/PianoView/after_10k_taps", touchDispatch, kTaps)
        ->Unit(benchmark::kMicrosecond);
    for (const auto& s : screens()) {
        benchmark::RegisterBenchmark((std::string("paint/") + s.name).c_str(), softwarePaint, &s,
                                     true)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.2);
        benchmark::RegisterBenchmark((std::string("paint_calm/") + s.name).c_str(), softwarePaint,
                                     &s, false)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.2);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
