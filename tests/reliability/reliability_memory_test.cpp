// Bounded memory: a child drumming on the band for a long time. Every tap leaves a finished
// "fruit.plist" burst under the band's particle layer (the game keeps them), so what must stay
// bounded is what a finished burst still costs: heap, the systems the engine steps each frame and
// the quads drawn. Cost is measured as work done, never as time.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>

#include "engine/core/particles.h"
#include "game/BandView.h"
#include "reliability_fixture.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RELIABILITY_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define RELIABILITY_ASAN 1
#endif

namespace {

constexpr bool kHeapIsMeasurable =
#if defined(RELIABILITY_ASAN)
    false;  // the sanitizer's allocator keeps its own books
#else
    true;
#endif

std::size_t heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

class MemoryTest : public ReliabilityFixture {
  protected:
    static constexpr engine::Vec2 kDrum1{146, 242};
    // A burst lasts its 0.5 s of emission plus at most 0.85 s of particle life.
    static constexpr double kBurstOver = 1.5;

    struct Mark {
        std::size_t heap = 0;
        std::size_t keptSystems = 0;    // children of the particle layer
        std::size_t peakStepped = 0;    // most particle systems stepped in one frame while tapping
        std::size_t peakQuads = 0;      // most quads drawn in one frame while tapping
        std::size_t steppedAtRest = 0;  // once every burst is over
        std::size_t quadsAtRest = 0;
        LiveCounts counts;
    };

    void openBand() {
        launch();
        stage().replaceScene(screens().named("BandView")->createScene(), 0.5f);
        finishFade();
        advance(4);  // the curtain is open
        band = screen<BandView>();
        ASSERT_NE(band, nullptr);
        layer = band->frame.particles;
        ASSERT_NE(layer, nullptr);
    }

    // `n` taps, each followed by one frame (the burst starts in that frame), tracking the peaks.
    void drum(int n, Mark& m) {
        for (int i = 0; i < n; ++i) {
            tap(kDrum1);
            step();
            m.peakStepped = std::max(m.peakStepped, eng->activeParticleSystems());
            m.peakQuads = std::max(m.peakQuads, stage().drawList().quads.size());
            // The recording device remembers every call; that is the test's memory, not the game's.
            if (i % 1000 == 999) audio.clear();
        }
    }

    // Lets every burst finish, then reads the figures.
    void rest(Mark& m) {
        advance(kBurstOver);
        audio.clear();
        m.keptSystems = layer->children().size();
        m.steppedAtRest = eng->activeParticleSystems();
        m.quadsAtRest = stage().drawList().quads.size();
        m.counts = live();
        m.heap = heapInUse();
    }

    // The band opened, then `warmTaps` taps and the rest of `taps`, each run left to finish.
    void tapInTwoRuns(int warmTaps, int taps, Mark& warm, Mark& late) {
        openBand();
        ASSERT_FALSE(HasFatalFailure());
        drum(warmTaps, warm);
        rest(warm);
        drum(taps - warmTaps, late);
        rest(late);
    }

    BandView* band = nullptr;
    engine::Node* layer = nullptr;
};

// [Memory][Particles] finished bursts are kept but cost the frame nothing: none is stepped, none
// draws, none keeps its particle storage, and nothing else (timers, actions, listeners) grows.
TEST_F(MemoryTest, FinishedBurstsAreKeptButCostNoFrameWork) {
    constexpr int kWarmTaps = 1000;
    constexpr int kTaps = 2000;
    Mark warm, late;
    tapInTwoRuns(kWarmTaps, kTaps, warm, late);
    ASSERT_FALSE(HasFatalFailure());

    EXPECT_EQ(warm.keptSystems, static_cast<std::size_t>(kWarmTaps));
    EXPECT_EQ(late.keptSystems, static_cast<std::size_t>(kTaps));
    for (const auto& c : layer->children()) {
        auto* p = dynamic_cast<engine::ParticleSystem*>(c.get());
        ASSERT_NE(p, nullptr);
        EXPECT_FALSE(p->isActive());
        ASSERT_EQ(p->storageCapacity(), 0u) << "a finished burst kept its particle storage";
    }
    EXPECT_EQ(warm.steppedAtRest, 0u);
    EXPECT_EQ(late.steppedAtRest, 0u);
    EXPECT_EQ(late.quadsAtRest, warm.quadsAtRest);
    // A burst lives about 80 frames, so about 80 are stepped at once whatever the history.
    EXPECT_LE(late.peakStepped, warm.peakStepped + 1);
    EXPECT_LE(late.peakQuads, warm.peakQuads + warm.peakQuads / 10);
    EXPECT_EQ(late.counts.timers, warm.counts.timers);
    EXPECT_EQ(late.counts.actions, warm.counts.actions);
    EXPECT_EQ(late.counts.listeners, warm.counts.listeners);
    EXPECT_EQ(late.counts.nodes - warm.counts.nodes, late.keptSystems - warm.keptSystems);

    const double perBurst =
        (static_cast<double>(late.heap) - static_cast<double>(warm.heap)) / (kTaps - kWarmTaps);
    std::printf("peak systems stepped %zu then %zu, peak quads %zu then %zu\n", warm.peakStepped,
                late.peakStepped, warm.peakQuads, late.peakQuads);
    if (kHeapIsMeasurable) {
        std::printf(
            "heap after %d taps: %zu bytes, after %d taps: %zu bytes: %.0f bytes per "
            "finished burst (sizeof ParticleSystem %zu)\n",
            kWarmTaps, warm.heap, kTaps, late.heap, perBurst, sizeof(engine::ParticleSystem));
        RecordProperty("bytes_per_finished_burst", static_cast<int>(perBurst));
    }
}

// [Memory][Particles] 100,000 taps: the frame's work stays flat and the heap grows by the kept
// bursts alone, at most 256 bytes each (a finished burst is a bare node: no particles, no
// timers, no actions). The bursts are kept on purpose, so the heap cannot stay within a fixed
// few megabytes: 99,000 kept bursts after the first 1,000 taps take about 24 MB. It runs in
// about 24 s in the release build (one frame per tap, the least that gives each tap its own
// burst).
TEST_F(MemoryTest, HundredThousandTapsGrowTheHeapByTheKeptBurstsAlone) {
    constexpr int kWarmTaps = 1000;
    constexpr int kTaps = 100000;
    constexpr double kBytesPerKeptBurst = 256;
    // What else this run checks, the 2,000-tap test above checks too, in a fraction of the time.
    if (!kHeapIsMeasurable) GTEST_SKIP() << "heap not measured under the address sanitizer";
    Mark warm, late;
    tapInTwoRuns(kWarmTaps, kTaps, warm, late);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(late.keptSystems, static_cast<std::size_t>(kTaps));
    EXPECT_EQ(late.steppedAtRest, 0u);
    EXPECT_EQ(late.quadsAtRest, warm.quadsAtRest);
    EXPECT_LE(late.peakStepped, warm.peakStepped + 1);
    EXPECT_EQ(late.counts.timers, warm.counts.timers);
    EXPECT_EQ(late.counts.actions, warm.counts.actions);
    const double perBurst =
        (static_cast<double>(late.heap) - static_cast<double>(warm.heap)) / (kTaps - kWarmTaps);
    std::printf(
        "heap after %d taps: %zu bytes, after %d taps: %zu bytes: %.0f bytes per kept "
        "burst\n",
        kWarmTaps, warm.heap, kTaps, late.heap, perBurst);
    EXPECT_LE(perBurst, kBytesPerKeptBurst);
}

}  // namespace
