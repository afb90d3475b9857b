// The application object: the entry point's log line, the screen-size offset read from the device
// frame, and what going to the background and coming back does.
#include "shell_fixture.h"

namespace {

class GameAppTest : public ShellFixture {};

TEST_F(GameAppTest, TheEntryPointWritesOneStartupLineUnderMain) {
    auto made = gameEntryPoint();
    ASSERT_TRUE(made);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].rfind("main: ", 0), 0u) << log[0];
}

struct FrameCase {
    const char* name;
    float w, h;
    int i5Width;
};

class ScreenSizeOffset : public ShellFixture, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(ScreenSizeOffset, IsSetFromTheDeviceFrameBeforeTheDesignResolution) {
    const FrameCase c = GetParam();
    launch({c.w, c.h});
    EXPECT_EQ(gameState().i5_Width, c.i5Width);
    // Whatever the device, the game sees the design area.
    EXPECT_EQ(stage().winSize(), (engine::Size{1024, 768}));
    EXPECT_EQ(screenName(), "LoadingScreen");
}

INSTANTIATE_TEST_SUITE_P(
    GameApp, ScreenSizeOffset,
    ::testing::Values(
        FrameCase{"landscape1136x640", 1136, 640, 60}, FrameCase{"portrait640x1136", 640, 1136, 60},
        FrameCase{"landscape1920x320", 1920, 320, 60}, FrameCase{"landscape480x320", 480, 320, 60},
        FrameCase{"portrait320x480", 320, 480, 60}, FrameCase{"landscape1024x768", 1024, 768, 0},
        FrameCase{"landscape1280x800", 1280, 800, 0},
        FrameCase{"landscape1920x1080", 1920, 1080, 0},
        // The landscape list's 1920 x 320 has no portrait twin.
        FrameCase{"portrait320x1920", 320, 1920, 0}, FrameCase{"landscape960x640", 960, 640, 60},
        FrameCase{"portrait640x960", 640, 960, 60}, FrameCase{"landscape640x480", 640, 480, 0},
        FrameCase{"portrait768x1024", 768, 1024, 0},
        // A square screen is checked against the portrait list, where no square is.
        FrameCase{"square640x640", 640, 640, 0}, FrameCase{"square320x320", 320, 320, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameAppTest, LaunchFixesTheFrameRate) {
    launch({1280, 800});
    EXPECT_FLOAT_EQ(static_cast<float>(stage().animationInterval()), 0.016666668f);
}

TEST_F(GameAppTest,
       BackgroundStopsTheLoopThenPausesMusicThenEffectsAndForegroundUndoesItInTheSameOrder) {
    openMainScreen();
    trace.events.clear();
    app.applicationDidEnterBackground();
    EXPECT_FALSE(stage().isAnimating());
    EXPECT_EQ(trace.events,
              (std::vector<std::string>{"\"ev\":\"loop\",\"running\":false",
                                        "\"ev\":\"music_pause\"", "\"ev\":\"effects_pause\""}));
    trace.events.clear();
    app.applicationWillEnterForeground();
    EXPECT_TRUE(stage().isAnimating());
    EXPECT_EQ(trace.events,
              (std::vector<std::string>{"\"ev\":\"loop\",\"running\":true",
                                        "\"ev\":\"music_resume\"", "\"ev\":\"effects_resume\""}));
    // Resumed, not restarted: the title music was started once.
    EXPECT_EQ(audio.currentMusic(), "bg_music.mp3");
    EXPECT_TRUE(audio.musicPlaying());
    EXPECT_EQ(traced("\"ev\":\"music\",").size(), 0u);
}

}  // namespace
