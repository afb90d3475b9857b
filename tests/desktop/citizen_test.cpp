// The desktop player as a family's computer sees it: the child-safe mode (the game cannot end
// itself, holding Back quits, the pointer hides in full screen), the screen saver allowed only
// while the game is paused in the background, and a sound output that goes away and comes back.
// SDL's dummy video and sound drivers stand in for a display and a sound card; window
// and device events are pushed into SDL's queue as the system would post them.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "engine/backends/files/folder_files.h"
#include "engine/backends/sdl/audio.h"
#include "engine/backends/sdl/platform.h"
#include "engine/core/engine.h"
#include "host/common/headless_runner.h"
#include "host/common/options.h"

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A window on SDL's dummy video driver (asked for by name, so the platform accepts it), which
// loads no graphics driver whose allocations the leak checker would count.
class DummyVideoPlatform : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void TearDown() override {
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("SDL_AUDIODRIVER");
    }

    static void push(const SDL_Event& event) {
        SDL_Event copy = event;
        ASSERT_EQ(SDL_PushEvent(&copy), 1) << SDL_GetError();
    }
    static void pushWindow(SDL_WindowEventID what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = static_cast<Uint8>(what);
        push(e);
    }
    static void pushKey(SDL_Keycode key, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = key;
        push(e);
    }
    static void pushAudioDevice(Uint32 type, bool capture) {
        SDL_Event e{};
        e.type = type;
        e.adevice.which = 2;
        e.adevice.iscapture = capture ? 1 : 0;
        push(e);
    }
};

}  // namespace

TEST(Kiosk, EnvironmentValues) {
    struct Case {
        const char* value;  // nullptr: unset
        bool ok;
        bool kiosk;
    };
    const Case cases[] = {
        {nullptr, true, false}, {"", true, false},
        {"0", true, false},     {"no", true, false},
        {"OFF", true, false},   {"false", true, false},
        {"1", true, true},      {"yes", true, true},
        {"On", true, true},     {"TRUE", true, true},
        {"2", false, false},    {"kiosk", false, false},
        {" 1", false, false},   {"yes please", false, false},
    };
    auto resolve = [](const char* value, Options& options, std::string& error) {
        std::vector<std::string> problems;
        options.headless = true;  // no settings files: the variable alone
        return resolveOptionSettings(
            options,
            [value](const char* name) {
                return std::string(name) == "TINYSTAGE_KIOSK" ? value : nullptr;
            },
            problems, error);
    };
    for (const Case& c : cases) {
        const std::string shown = c.value ? std::string("'") + c.value + "'" : "unset";
        Options options;
        std::string error;
        EXPECT_EQ(resolve(c.value, options, error), c.ok) << shown;
        EXPECT_EQ(options.kiosk, c.kiosk) << shown;
        if (!c.ok) {
            EXPECT_NE(error.find("TINYSTAGE_KIOSK"), std::string::npos) << shown << ": " << error;
            EXPECT_NE(error.find(c.value), std::string::npos) << shown << ": " << error;
        }
    }
    // The command line's --kiosk is not undone by the variable, which it overrides.
    Options on;
    std::string error;
    char name[] = "tinystage";
    char kiosk[] = "--kiosk";
    char* argv[] = {name, kiosk};
    ASSERT_TRUE(parseOptions(2, argv, on, error)) << error;
    EXPECT_TRUE(resolve("0", on, error));
    EXPECT_TRUE(on.kiosk);
}

// Back on the main screen ends the game; in the child-safe mode it is held back and the game goes
// on (Play answers the next tap).
TEST(Kiosk, BackOnTheMainScreenEndsTheGameOnlyOutsideTheMode) {
    const fs::path work =
        fs::temp_directory_path() / ("tinystage_kiosk_" + std::to_string(getpid()));
    fs::create_directories(work);
    const fs::path script = work / "back.script";
    std::ofstream(script) << "7.0 key back\n8.0 tap 525 195\n9.0 quit\n";
    for (const bool kiosk : {false, true}) {
        Options options;
        options.headless = true;
        options.kiosk = kiosk;
        options.script = script.string();
        options.trace = (work / "back.trace").string();
        options.assets = TINYSTAGE_ASSETS;
        ASSERT_EQ(runHeadless(options), 0);
        const std::string trace = readAll(options.trace);
        const bool ended = trace.find(R"({"t":7.000,"ev":"end"})") != std::string::npos;
        const bool held = trace.find(R"({"t":7.000,"ev":"end_held"})") != std::string::npos;
        const bool played =
            trace.find(R"("t":8.000,"ev":"particles","file":"mapSelection.plist")") !=
            std::string::npos;
        EXPECT_EQ(ended, !kiosk) << "kiosk " << kiosk << "\n" << trace;
        EXPECT_EQ(held, kiosk) << "kiosk " << kiosk;
        EXPECT_EQ(played, kiosk) << "kiosk " << kiosk;
        // Both stop the sound effects first, as Back on the main screen does.
        EXPECT_NE(trace.find(R"({"t":7.000,"ev":"effects_stop"})"), std::string::npos);
    }
    fs::remove_all(work);
}

TEST_F(DummyVideoPlatform, TheQuitKeyHeldFillsTheBarAndQuitsOnlyInTheMode) {
    for (const double hold : {0.0, 0.05}) {
        engine::sdl::WindowOptions window;
        window.quitHoldSeconds = hold;
        engine::sdl::SdlPlatform platform(window);
        ASSERT_TRUE(platform.ok()) << platform.error();
        engine::Engine engine(
            engine::Backends{platform.renderer(), nullptr, nullptr, nullptr, &platform, nullptr});
        std::vector<std::string> log;
        engine.log().setSink([&](std::string_view, std::string_view m) { log.emplace_back(m); });

        pushKey(SDLK_ESCAPE, true);
        platform.takeInput(engine);
        EXPECT_EQ(platform.quitHoldProgress() > 0, hold > 0) << "hold " << hold;
        pushKey(SDLK_ESCAPE, false);
        platform.takeInput(engine);
        EXPECT_EQ(platform.quitHoldProgress(), 0) << "released, hold " << hold;

        // Held past its time: the loop leaves by itself. Without the mode nothing quits, so
        // the frame hook ends the loop after a while.
        pushKey(SDLK_ESCAPE, true);
        platform.takeInput(engine);
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
        int frames = 0;
        platform.setFrameHook([&] {
            if (++frames == 30) platform.requestQuit();
        });
        platform.run(engine);
        const bool quitByHold = frames < 30;
        EXPECT_EQ(quitByHold, hold > 0) << "hold " << hold << ", frames " << frames;
        // Every ending says once what ended the game.
        ASSERT_EQ(log.size(), 1u) << "hold " << hold;
        EXPECT_NE(log[0].find(hold > 0 ? "quitting: Back held" : "quitting: the player asked"),
                  std::string::npos)
            << log[0];
    }
}

TEST_F(DummyVideoPlatform, ThePointerHidesInFullScreenOnlyInTheMode) {
    for (const bool hide : {false, true}) {
        engine::sdl::WindowOptions window;
        window.fullscreen = true;
        window.hidePointerInFullscreen = hide;
        engine::sdl::SdlPlatform platform(window);
        ASSERT_TRUE(platform.ok()) << platform.error();
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), hide ? SDL_DISABLE : SDL_ENABLE) << "hide " << hide;
        platform.toggleFullscreen();  // to a window: the pointer shows
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE) << "hide " << hide;
        platform.toggleFullscreen();
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), hide ? SDL_DISABLE : SDL_ENABLE) << "hide " << hide;
    }
}

TEST_F(DummyVideoPlatform, TheScreenSaverMayStartOnlyWhileTheGameIsInTheBackground) {
    engine::sdl::SdlPlatform platform(engine::sdl::WindowOptions{});
    ASSERT_TRUE(platform.ok()) << platform.error();
    engine::Engine engine(
        engine::Backends{platform.renderer(), nullptr, nullptr, nullptr, &platform, nullptr});
    EXPECT_FALSE(SDL_IsScreenSaverEnabled()) << "while the game shows";
    const struct {
        SDL_WindowEventID event;
        bool allowed;
    } steps[] = {
        {SDL_WINDOWEVENT_MINIMIZED, true},  {SDL_WINDOWEVENT_RESTORED, false},
        {SDL_WINDOWEVENT_FOCUS_LOST, true}, {SDL_WINDOWEVENT_FOCUS_GAINED, false},
        {SDL_WINDOWEVENT_HIDDEN, true},     {SDL_WINDOWEVENT_SHOWN, false},
    };
    for (const auto& step : steps) {
        pushWindow(step.event);
        platform.takeInput(engine);
        EXPECT_EQ(SDL_IsScreenSaverEnabled() == SDL_TRUE, step.allowed) << int(step.event);
    }
}

namespace {

// A window, a real mixer on the dummy driver and the game's assets, wired as the player wires
// them; the engine's log lines are kept.
struct SoundStage {
    engine::sdl::SdlPlatform platform{engine::sdl::WindowOptions{}};
    engine::sdl::SdlAudioDevice audio{256};
    engine::FolderFileAccess files{TINYSTAGE_ASSETS};
    engine::Engine engine{
        engine::Backends{platform.renderer(), &audio, nullptr, nullptr, &platform, &files}};
    std::vector<std::string> log;

    SoundStage() {
        platform.setAudioDevice(&audio);
        engine.log().setSink([this](std::string_view, std::string_view m) { log.emplace_back(m); });
    }
};

}  // namespace

TEST_F(DummyVideoPlatform, ASoundOutputThatGoesAndComesBackIsOneLineEachAndTheMusicResumes) {
    SoundStage s;
    ASSERT_TRUE(s.platform.ok()) << s.platform.error();
    ASSERT_TRUE(s.audio.isOpen()) << s.audio.openError();

    // The outputs SDL reports at start are no news.
    s.platform.takeInput(s.engine);
    EXPECT_TRUE(s.log.empty());
    ASSERT_TRUE(s.audio.playMusic("bg_music.mp3", true));
    EXPECT_EQ(Mix_PlayingMusic(), 1);

    pushAudioDevice(SDL_AUDIODEVICEREMOVED, /*capture=*/true);  // a microphone: not ours
    s.platform.takeInput(s.engine);
    EXPECT_FALSE(s.audio.outputLost());

    pushAudioDevice(SDL_AUDIODEVICEREMOVED, false);
    pushAudioDevice(SDL_AUDIODEVICEREMOVED, false);
    s.platform.takeInput(s.engine);
    EXPECT_TRUE(s.audio.outputLost());
    ASSERT_EQ(s.log.size(), 1u);
    EXPECT_NE(s.log[0].find("playing on silently"), std::string::npos) << s.log[0];
    // The game plays on: taps and the music it asks for meanwhile are silent, not refused.
    EXPECT_TRUE(s.audio.playEffect("buttons.mp3", false, 1, 0, 1));
    s.audio.stopAllEffects();
    s.audio.pauseMusic();
    s.audio.resumeMusic();

    pushAudioDevice(SDL_AUDIODEVICEADDED, false);
    pushAudioDevice(SDL_AUDIODEVICEADDED, false);
    s.platform.takeInput(s.engine);
    EXPECT_FALSE(s.audio.outputLost());
    ASSERT_EQ(s.log.size(), 2u);
    EXPECT_NE(s.log[1].find("back"), std::string::npos) << s.log[1];
    EXPECT_EQ(Mix_PlayingMusic(), 1) << "the music starts again";
    EXPECT_TRUE(s.audio.playEffect("buttons.mp3", false, 1, 0, 1));
    EXPECT_EQ(Mix_Playing(-1) - Mix_Playing(engine::sdl::SdlAudioDevice::kWatchChannel), 1)
        << "a tap sounds again";
}

TEST_F(DummyVideoPlatform, MusicPausedInTheBackgroundStaysPausedOnANewOutput) {
    SoundStage s;
    ASSERT_TRUE(s.audio.isOpen()) << s.audio.openError();
    ASSERT_TRUE(s.audio.playMusic("bg_music.mp3", true));
    s.audio.pauseMusic();
    ASSERT_TRUE(s.audio.deviceLost());
    ASSERT_TRUE(s.audio.deviceBack());
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    EXPECT_EQ(Mix_PausedMusic(), 1);
    s.audio.stopMusic();
    ASSERT_TRUE(s.audio.deviceLost());
    ASSERT_TRUE(s.audio.deviceBack());
    EXPECT_EQ(Mix_PlayingMusic(), 0) << "stopped music stays stopped";
}
