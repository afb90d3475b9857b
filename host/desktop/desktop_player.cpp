#include "host/desktop/desktop_player.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "engine/backends/files/folder_files.h"
#include "engine/backends/sdl/audio.h"
#include "engine/backends/sdl/host.h"
#include "engine/backends/sdl/platform.h"
#include "engine/core/engine.h"
#include "engine/core/language.h"
#include "host/common/sound_levels.h"
#include "host/common/start.h"
#include "host/desktop/one_game.h"

int runDesktop(const Options& options) {
    // Before any window or sound: a second game would play over the first.
    OneGame one;
    if (!one.first()) {
        if (const long pid = one.bringRunningToFront()) {
            std::printf("tinystage: already running (process %ld): brought it to the front\n", pid);
        } else {
            std::printf("tinystage: already running\n");
        }
        return 0;
    }
    const Settings& settings = options.settings;
    engine::sdl::WindowOptions window;
    window.fullscreen = options.fullscreen;
    window.frame = options.frame;
    // The store page is checked and accepted as before, and nothing opens.
    if (!settings.storeOpen) window.openInBrowser = false;
    if (options.kiosk) {
        // The store page and anything else outside the game stay shut; the game still answers
        // the tap with its press and its sound.
        window.openInBrowser = false;
        window.quitHoldSeconds = kKioskQuitHoldSeconds;
        window.hidePointerInFullscreen = true;
        window.childSafe = true;
    }
    window.raiseOnSignal = true;
    engine::sdl::SdlPlatform platform(window);
    if (!platform.ok()) {
        std::fprintf(stderr,
                     "tinystage: cannot open a window (%s); without a display use --headless\n",
                     platform.error().c_str());
        return 2;
    }
    std::unique_ptr<engine::AudioDevice> audio =
        engine::sdl::openAudioDevice(engine::sdl::SdlAudioDevice::kPlayerBufferFrames);
    platform.setAudioDevice(dynamic_cast<engine::sdl::SdlAudioDevice*>(audio.get()));
    engine::sdl::SdlHostBridge host;
    // The video is the host's: with video off the game's call finds no one to answer it.
    addGameHostMethods(host, settings.videoOn);
    engine::FolderFileAccess folder(options.assets);
    // The settings' language (files, environment, --language), else the system's, else English.
    const engine::LanguageChoice language = engine::chooseLanguage(
        settings.language, [](const char* variable) { return std::getenv(variable); });
    engine::LanguageFileAccess files(folder, language.code);
    // A parent's volumes sit between the game and the device, only when they change anything.
    std::unique_ptr<SoundLevels> levels;
    const float music = settings.mute ? 0.0f : static_cast<float>(settings.musicVolume) / 100;
    const float effects = settings.mute ? 0.0f : static_cast<float>(settings.effectsVolume) / 100;
    if (music < 1 || effects < 1) {
        levels = std::make_unique<SoundLevels>(*audio, music, effects);
        audio->setFiles(&files);
    }
    // Declared after the backends it points to, so it goes first.
    engine::Engine engine(engine::Backends{
        platform.renderer(), levels ? static_cast<engine::AudioDevice*>(levels.get()) : audio.get(),
        &host, nullptr, &platform, &files});
    if (!language.note.empty()) engine.log().write("language", language.note);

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
    std::unique_ptr<GameApp> app = startGame(engine, platform.frameSize());
    platform.run(engine);
    engine.setApplication(nullptr);
    return 0;
}
