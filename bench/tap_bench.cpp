// Tap to first audible sample through the player's own loop (engine::sdl::SdlPlatform) and the
// real SDL2_mixer path, on SDL's dummy video and disk audio drivers. A second thread pushes mouse
// presses at random moments of the frame loop onto SDL's queue, noting the arrival time; the
// mixer's thread notes when it mixes the buffer holding the note's first sample above -60 dBFS
// (SdlAudioDevice's probe, read back through an atomic); the difference is the figure. Prints one
// JSON object.
//
//   tap_bench --mode asap|baseline --taps N [--assets DIR] [--after-silence SECONDS] [--music FILE]
//   asap: input as it arrives, the player's buffer (SdlAudioDevice::kPlayerBufferFrames);
//   baseline: input once per frame, 1024-frame buffer (the usual engine setup). With
//   --after-silence, only the piano is tapped, each tap once the sound has rested and that many
//   seconds have passed without a sound (run it on the real sound server: SDL_AUDIODRIVER is left
//   as it is set). With --music, that file loops as background music on each screen once it has
//   settled, so that every tap is mixed into a stream that never stops (as on the main screen).
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_screens.h"
#include "engine/backends/sdl/audio.h"
#include "engine/backends/sdl/platform.h"
#include "engine/core/frame.h"
#include "game/Screens.h"

namespace {

struct Sample {
    int screen;
    bool cold;       // the first tap of that target since the screen was made
    double ms;       // arrival to first audible sample
    double queueMs;  // arrival to the loop taking the press from SDL's queue
};

const char* const kTapScreens[] = {"PianoView", "BandView", "AlphabetView"};
constexpr double kSettleSeconds = 4.5;  // curtain open, tiles dropped

// Times the painter, so the table can say how much of each frame the main thread spends drawing.
class TimedRenderer final : public engine::Renderer {
  public:
    explicit TimedRenderer(engine::Renderer* inner) : inner_(inner) {}
    void render(const engine::DrawList& frame) override {
        const std::uint64_t t0 = SDL_GetPerformanceCounter();
        inner_->render(frame);
        const double ms = static_cast<double>(SDL_GetPerformanceCounter() - t0) * 1000.0 /
                          static_cast<double>(SDL_GetPerformanceFrequency());
        times.push_back(ms);
    }
    std::vector<double> times;

  private:
    engine::Renderer* inner_;
};

}  // namespace

int main(int argc, char** argv) {
    std::string mode = "asap";
    int taps = 510;
    std::string assets = TINYSTAGE_BENCH_ASSETS;
    double silence = 0;
    std::string music;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--music")) music = argv[i + 1];
        if (!std::strcmp(argv[i], "--after-silence")) silence = std::atof(argv[i + 1]);
        if (!std::strcmp(argv[i], "--mode")) mode = argv[i + 1];
        if (!std::strcmp(argv[i], "--taps")) taps = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--assets")) assets = argv[i + 1];
    }
    const bool baseline = mode == "baseline";
    const int screenCount = silence > 0 ? 1 : 3;
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "disk", 0);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 0);

    engine::sdl::SdlPlatform platform(engine::sdl::WindowOptions{});
    if (!platform.ok()) {
        std::fprintf(stderr, "tap_bench: no window: %s\n", platform.error().c_str());
        return 2;
    }
    const int bufferFrames = baseline ? 1024 : engine::sdl::SdlAudioDevice::kPlayerBufferFrames;
    engine::sdl::SdlAudioDevice audio(bufferFrames);
    if (!audio.isOpen()) {
        std::fprintf(stderr, "tap_bench: no audio: %s\n", audio.openError().c_str());
        return 2;
    }
    TimedRenderer painter(platform.renderer());
    engine::Engine engine(
        engine::Backends{&painter, &audio, nullptr, nullptr, &platform, bench::assetFiles(assets)});
    bench::prepareStage(engine);
    engine.stage().setFrameSize(platform.windowSize());
    platform.setInputTiming(baseline ? engine::sdl::SdlPlatform::InputTiming::OncePerFrame
                                     : engine::sdl::SdlPlatform::InputTiming::AsItArrives);

    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    std::atomic<std::uint64_t> pushTicks{0};
    std::atomic<int> reports{0};
    std::atomic<int> wantScreen{-1};
    // The screen whose targets are ready, so the injector never takes the last screen's.
    std::atomic<int> targetsFor{-1};
    std::atomic<bool> done{false};
    std::atomic<bool> currentCold{false};
    std::atomic<int> currentScreen{0};
    std::mutex mu;
    std::vector<engine::Vec2> targets;  // window points
    std::vector<Sample> samples;

    platform.setLatencyProbe(&audio, [&](std::uint64_t pressTicks, std::uint64_t soundTicks) {
        const std::uint64_t pushed = pushTicks.load();
        Sample s{currentScreen.load(), currentCold.load(),
                 static_cast<double>(soundTicks - pushed) * 1000.0 / freq,
                 static_cast<double>(pressTicks - pushed) * 1000.0 / freq};
        {
            std::lock_guard<std::mutex> lock(mu);
            samples.push_back(s);
        }
        reports.fetch_add(1);
    });

    int shown = -1;
    double shownAt = 0;
    // When each step ended; 0 after a step whose hook made a screen, so that neither that gap
    // (the bench's own work) nor the next (the new screen's pictures becoming textures) counts
    // as the loop's pacing.
    std::vector<std::uint64_t> stepTicks;
    stepTicks.reserve(1 << 16);
    long restingSteps = 0;
    platform.setFrameHook([&] {
        // A step run while the loop rests shows nothing (a still, silent screen is looked at a
        // few times a second, by design): it and the step after it are not the loop's pacing.
        const bool resting = platform.resting();
        restingSteps += resting ? 1 : 0;
        stepTicks.push_back(resting ? 0 : SDL_GetPerformanceCounter());
        engine::Stage& stage = engine.stage();
        if (done.load()) {
            stage.end();
            return;
        }
        const int want = wantScreen.load();
        if (want != shown && want >= 0) {
            stage.replaceScene(screens().named(kTapScreens[want])->createScene(), 0);
            stepTicks.push_back(0);
            shown = want;
            shownAt = stage.time();
        }
        if (shown >= 0 && targetsFor.load() != shown && stage.time() - shownAt >= kSettleSeconds) {
            std::lock_guard<std::mutex> lock(mu);
            targets.clear();
            const engine::Size win = platform.windowSize();
            for (engine::Vec2 p : bench::tapTargets(engine, kTapScreens[shown])) {
                targets.push_back(
                    {p.x / 1024.0f * win.width, (768.0f - p.y) / 768.0f * win.height});
            }
            // After the screen's own start, which stops whatever music played before it.
            if (!music.empty()) engine.audio().playBackgroundMusic(music, true);
            targetsFor.store(shown);
        }
    });

    int lost = 0;
    std::atomic<int> restless{0};             // taps made while the sound had not rested
    std::vector<std::pair<int, int>> lostAt;  // screen, target
    std::thread injector([&] {
        std::mt19937 rng(12345);
        // A quick child's pace: several taps a second, at no fixed phase of the frame loop.
        std::uniform_real_distribution<double> gap(60.0, 140.0);
        const int perScreen = (taps + screenCount - 1) / screenCount;
        int notResting = 0;
        auto push = [](Uint32 type, engine::Vec2 at) {
            SDL_Event ev{};
            ev.type = type;
            ev.button.timestamp = SDL_GetTicks();
            ev.button.which = 0;
            ev.button.button = SDL_BUTTON_LEFT;
            ev.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            ev.button.clicks = 1;
            ev.button.x = static_cast<Sint32>(at.x);
            ev.button.y = static_cast<Sint32>(at.y);
            SDL_PushEvent(&ev);
        };
        for (int k = 0; k < screenCount; ++k) {
            currentScreen.store(k);
            wantScreen.store(k);
            while (targetsFor.load() != k)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            std::vector<engine::Vec2> points;
            {
                std::lock_guard<std::mutex> lock(mu);
                points = targets;
            }
            if (points.empty()) continue;
            // The first tap of each target (its sound not yet decoded), then the measured ones.
            const int total = perScreen + static_cast<int>(points.size());
            for (int i = 0; i < total; ++i) {
                const engine::Vec2 at = points[static_cast<std::size_t>(i) % points.size()];
                currentCold.store(i < static_cast<int>(points.size()));
                if (silence > 0) {
                    // The sound ends, the mixer rests a second later, and the silence goes on.
                    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                    while (!audio.resting() && std::chrono::steady_clock::now() < limit)
                        std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    if (!audio.resting()) ++notResting;
                    std::this_thread::sleep_for(std::chrono::duration<double>(
                        silence - engine::sdl::SdlAudioDevice::kRestAfterSeconds +
                        gap(rng) / 1000.0));
                }
                std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(gap(rng)));
                const int before = reports.load();
                pushTicks.store(SDL_GetPerformanceCounter());
                push(SDL_MOUSEBUTTONDOWN, at);
                const auto deadline =
                    std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
                while (reports.load() == before && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                if (reports.load() == before) {
                    ++lost;
                    lostAt.push_back({k, static_cast<int>(i % points.size())});
                }
                push(SDL_MOUSEBUTTONUP, at);
            }
        }
        restless.store(notResting);
        done.store(true);
    });
    platform.run(engine);
    injector.join();

    std::printf("{\"mode\":\"%s\",\"buffer\":%d,\"music\":\"%s\",\"lost\":%d,\"samples\":[",
                mode.c_str(), bufferFrames, music.c_str(), lost);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const Sample& s = samples[i];
        std::printf("%s{\"screen\":\"%s\",\"cold\":%s,\"ms\":%.4f,\"queue_ms\":%.4f}", i ? "," : "",
                    kTapScreens[s.screen], s.cold ? "true" : "false", s.ms, s.queueMs);
    }
    std::printf("],\"lost_at\":[");
    for (std::size_t i = 0; i < lostAt.size(); ++i)
        std::printf("%s[\"%s\",%d]", i ? "," : "", kTapScreens[lostAt[i].first],
                    lostAt[i].second + 1);
    std::printf("],\"renderer\":\"%s\",\"paint_ms\":[", platform.rendererDescription().c_str());
    for (std::size_t i = 0; i < painter.times.size(); ++i)
        std::printf("%s%.3f", i ? "," : "", painter.times[i]);
    // Pacing: steps a second over the run, and the longest wait from one step to the next.
    double maxGapMs = 0;
    std::size_t steps = 0;
    for (std::size_t i = 1; i < stepTicks.size(); ++i) {
        if (stepTicks[i] == 0) continue;
        ++steps;
        if (stepTicks[i - 1] == 0 || (i >= 2 && stepTicks[i - 2] == 0)) continue;
        maxGapMs = std::max(maxGapMs,
                            static_cast<double>(stepTicks[i] - stepTicks[i - 1]) * 1000.0 / freq);
    }
    // Steps of the rest count as steps (they are run, in batches), over the time from the first
    // timed step to the last.
    std::uint64_t firstTick = 0, lastTick = 0;
    for (const std::uint64_t t : stepTicks) {
        if (t == 0) continue;
        if (firstTick == 0) firstTick = t;
        lastTick = t;
    }
    steps += static_cast<std::size_t>(restingSteps);
    const double stepsPerSecond =
        steps > 0 && lastTick > firstTick
            ? static_cast<double>(steps) * freq / static_cast<double>(lastTick - firstTick)
            : 0.0;
    std::printf(
        "],\"steps_per_s\":%.3f,\"max_step_gap_ms\":%.3f,\"resting_steps\":%ld,"
        "\"not_resting\":%d}\n",
        stepsPerSecond, maxGapMs, restingSteps, restless.load());
    return 0;
}
