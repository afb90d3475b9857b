#include "host/desktop/desktop_player.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "engine/backends/sdl/audio.h"
#include "engine/backends/sdl/files.h"
#include "engine/backends/sdl/host.h"
#include "engine/backends/sdl/platform.h"
#include "engine/core/engine.h"
#include "game/GameApp.h"
#include "game/HostCalls.h"

int runDesktop(const Options& options) {
    engine::sdl::WindowOptions window;
    window.fullscreen = options.fullscreen;
    window.frame = options.frame;
    if (options.kiosk) {
        // The store page and anything else outside the game stay shut; the game still answers
        // the tap with its press and its sound.
        window.openInBrowser = false;
        window.quitHoldSeconds = kKioskQuitHoldSeconds;
        window.hidePointerInFullscreen = true;
    }
    engine::sdl::SdlPlatform platform(window);
    if (!platform.ok()) {
        std::fprintf(stderr,
                     "tinystage: cannot open a window (%s); without a display use --headless\n",
                     platform.error().c_str());
        return 2;
    }
    std::unique_ptr<engine::AudioDevice> audio = engine::sdl::openAudioDevice(256);
    platform.setAudioDevice(dynamic_cast<engine::sdl::SdlAudioDevice*>(audio.get()));
    engine::sdl::SdlHostBridge host;
    for (const char* m : kHostMethods) host.addMethod(kHostActivityClass, m, kHostMethodSignature);
    engine::sdl::FolderFileAccess files(options.assets);
    // Declared after the backends it points to, so it goes first.
    engine::Engine engine(
        engine::Backends{platform.renderer(), audio.get(), &host, nullptr, &platform, &files});

    engine.log().write("sdl", platform.rendererReport());
    platform.choosePictures(engine);
    if (options.pictureBudget) engine.images().setBudget(*options.pictureBudget);
    if (options.soundBudget) audio->setDecodeBudget(*options.soundBudget);

    if (const char* probe = std::getenv("TINYSTAGE_MEASURE_LATENCY"); probe && *probe) {
        platform.setLatencyProbe(dynamic_cast<engine::sdl::SdlAudioDevice*>(audio.get()));
    }

    // Start-up benchmark: the moment the first frame is drawn (monotonic clock), then quit.
    if (const char* first = std::getenv("TINYSTAGE_EXIT_AFTER_FIRST_FRAME"); first && *first) {
        platform.setFrameHook([&platform] {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            std::printf("first_frame_monotonic_ns %lld\n",
                        static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
            std::fflush(stdout);
            // The platform's quit, which the child-safe mode does not hold back.
            platform.requestQuit();
        });
    } else if (const char* slow = std::getenv("TINYSTAGE_TEST_FRAME_DELAY_MS"); slow && *slow) {
        // Tests: every frame made late by this many milliseconds, as on a slow machine or a big
        // screen, to show that input and quitting still get through.
        const long ms = std::clamp(std::atol(slow), 0L, 1000L);
        platform.setFrameHook([ms] {
            timespec pause{ms / 1000, (ms % 1000) * 1000000L};
            while (nanosleep(&pause, &pause) != 0) {
            }
        });
    }

    applySettings(options);
    std::unique_ptr<GameApp> app = launchGame(engine);
    platform.run(engine);
    engine.setApplication(nullptr);
    return 0;
}
