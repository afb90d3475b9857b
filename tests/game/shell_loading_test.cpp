// Start-up, the loading screen and its router.
#include "engine/core/actions.h"
#include "game/LoadingScreen.h"
#include "game/ScreenFrame.h"
#include "shell_fixture.h"

namespace {

constexpr const char* kJingle = "brightnook_loading.mp3";

}  // namespace

TEST_F(ShellFixture, StartupPlaysTheJingleAsksForACacheAndOpensTheMainScreenAt6s) {
    launch();
    EXPECT_EQ(screenName(), "LoadingScreen");
    EXPECT_EQ(effects(), std::vector<std::string>{kJingle});
    EXPECT_EQ(hostCalls(), std::vector<std::string>{"cache_Interstitial"});
    EXPECT_TRUE(isGameLoaded);

    runUntil(kRouteAt - kFrame);
    EXPECT_EQ(screenName(), "LoadingScreen");
    runUntil(kRouteAt + kFrame);
    EXPECT_EQ(screenName(), "MainScreen");
    EXPECT_TRUE(stage().inTransition()) << "the main screen comes in through the fade";
    runUntil(kInputBackAt + kFrame);
    EXPECT_FALSE(stage().inTransition());
    EXPECT_EQ(hostCalls(), std::vector<std::string>{"cache_Interstitial"});
}

TEST_F(ShellFixture, TheEntryPointWritesOneStartupLineUnderMain) {
    auto made = gameEntryPoint();
    ASSERT_TRUE(made);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].rfind("main: ", 0), 0u) << log[0];
}

TEST_F(ShellFixture, TheJinglePlaysOnlyOnTheFirstLoadingScreenOfTheProcess) {
    launch();
    runUntil(1);
    // Later loading screens, whatever their route, stay silent.
    for (int code : {9, 0}) {
        whichLevel = code;
        screen::showLoadingScreen();
        advance(1);
    }
    EXPECT_EQ(count(effects(), kJingle), 1u);
}

struct AdCase {
    const char* name;
    int code;
    std::size_t caches, shows;
};

class LoadingAds : public ShellFixture, public ::testing::WithParamInterface<AdCase> {};

// A loading screen shown after start-up, so that only its own advertisement calls are counted.
TEST_P(LoadingAds, CodeNineShowsAt2500msAndNeverCachesOthersCacheAtOnceAndNeverShow) {
    const AdCase c = GetParam();
    launch();
    host.clear();
    whichLevel = c.code;
    screen::showLoadingScreen();
    const double shownAt = now();
    EXPECT_EQ(count(hostCalls(), "cache_Interstitial"), c.caches)
        << "cache is asked for on creation";

    runUntil(shownAt + 2.5 - kFrame);
    EXPECT_EQ(count(hostCalls(), "showInterstitial"), 0u);
    runUntil(shownAt + 2.5 + kFrame);
    EXPECT_EQ(count(hostCalls(), "showInterstitial"), c.shows);

    runUntil(shownAt + 6 - kFrame);
    EXPECT_EQ(count(hostCalls(), "cache_Interstitial"), c.caches);
    EXPECT_EQ(count(hostCalls(), "showInterstitial"), c.shows);
    for (const auto& call : host.calls()) {
        EXPECT_EQ(call.classPath, "com/quillmoor/HarborTunes/TinyStage/AppActivity");
        EXPECT_EQ(call.signature, "()V");
    }
}

INSTANTIATE_TEST_SUITE_P(RouterCodes, LoadingAds,
                         ::testing::Values(AdCase{"main", 0, 1, 0}, AdCase{"piano", 1, 1, 0},
                                           AdCase{"band", 2, 1, 0}, AdCase{"xylophone", 3, 1, 0},
                                           AdCase{"guitar", 4, 1, 0},
                                           AdCase{"animalInstruments", 5, 1, 0},
                                           AdCase{"animalSounds", 6, 1, 0},
                                           AdCase{"numbers", 7, 1, 0}, AdCase{"alphabet", 8, 1, 0},
                                           AdCase{"levelSelection", 9, 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShellFixture, AMissingHostMethodIsSkippedAndTheRouteGoesOn) {
    host = engine::RecordingHostBridge{};  // knows no method at all
    launch();
    runUntil(kRouteAt + kFrame);
    EXPECT_EQ(screenName(), "MainScreen");
    ASSERT_EQ(host.calls().size(), 1u);
    EXPECT_FALSE(host.calls()[0].found);
}

struct RouteCase {
    const char* name;
    int code;
    const char* screen;
};

class LoadingRoutes : public ShellFixture, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(LoadingRoutes, At6sTheCodeNamesTheNextScreenAndStaysSet) {
    const RouteCase c = GetParam();
    isGameLoaded = true;
    whichLevel = c.code;
    launch();
    runUntil(kRouteAt - kFrame);
    EXPECT_EQ(screenName(), "LoadingScreen");
    runUntil(kRouteAt + kFrame);
    EXPECT_EQ(screenName(), c.screen);
    EXPECT_EQ(whichLevel, c.code);
}

INSTANTIATE_TEST_SUITE_P(
    RouterCodes, LoadingRoutes,
    ::testing::Values(RouteCase{"main", 0, "MainScreen"}, RouteCase{"piano", 1, "PianoView"},
                      RouteCase{"band", 2, "BandView"}, RouteCase{"xylophone", 3, "Xylophone"},
                      RouteCase{"guitar", 4, "GuitarView"},
                      RouteCase{"animalInstruments", 5, "AnimalInstrumentView"},
                      RouteCase{"animalSounds", 6, "AnimalSoundView"},
                      RouteCase{"numbers", 7, "NumbersView"},
                      RouteCase{"alphabet", 8, "AlphabetView"},
                      RouteCase{"levelSelection", 9, "LevelScreen"}),
    [](const auto& info) { return std::string(info.param.name); });

class LoadingUnknownCode : public ShellFixture, public ::testing::WithParamInterface<int> {};

TEST_P(LoadingUnknownCode, LeavesTheLoadingScreenShowingWithItsDotsCycling) {
    whichLevel = GetParam();
    launch();
    auto dots = sprites("Loading_dot_animation.png");
    ASSERT_EQ(dots.size(), 3u);
    // 1.2 s into the fifth 4.1 s cycle: dot 1 is up, dot 2 not yet.
    runUntil(4 * 4.1 + 1.2);
    EXPECT_EQ(screenName(), "LoadingScreen");
    EXPECT_FALSE(stage().inTransition());
    EXPECT_FLOAT_EQ(dots[0]->scaleX(), 1.0f);
    EXPECT_FLOAT_EQ(dots[1]->scaleX(), 0.0f);
    runUntil(30);
    EXPECT_EQ(screenName(), "LoadingScreen");
}

INSTANTIATE_TEST_SUITE_P(OutsideTheTable, LoadingUnknownCode, ::testing::Values(-1, 10, 42));

TEST_F(ShellFixture, BackOnTheLoadingScreenOnlySilencesTheEffects) {
    launch();
    runUntil(1);
    const auto before = audio.calls().size();
    const auto hostBefore = host.calls().size();
    back();
    ASSERT_EQ(audio.calls().size(), before + 1);
    EXPECT_EQ(audio.calls().back().what, "effects_stop");
    EXPECT_EQ(host.calls().size(), hostBefore);
    EXPECT_EQ(screenName(), "LoadingScreen");
    EXPECT_FALSE(stage().hasEnded());

    // Neither stopped nor delayed: the route still comes at 6 s.
    runUntil(kRouteAt - kFrame);
    EXPECT_EQ(screenName(), "LoadingScreen");
    runUntil(kRouteAt + kFrame);
    EXPECT_EQ(screenName(), "MainScreen");
}

TEST_F(ShellFixture, OtherKeysAndTapsDoNothingOnTheLoadingScreen) {
    launch();
    runUntil(1);
    const auto before = audio.calls().size();
    key(7);
    tap(512, 384);
    tap(436, 339);
    touch(engine::TouchPhase::Cancelled, {512, 384});
    EXPECT_EQ(audio.calls().size(), before);
    EXPECT_EQ(screenName(), "LoadingScreen");
    runUntil(kRouteAt + kFrame);
    EXPECT_EQ(screenName(), "MainScreen");
}

TEST_F(ShellFixture, TheLoadingScreenLayout) {
    launch();
    engine::Sprite* title = sprite("Loading_Landscape_Title.png");
    engine::Sprite* background = sprite("loading_LandScape_background.png");
    engine::Sprite* caption = sprite("Loading_loading.png");
    ASSERT_TRUE(title && background && caption);
    EXPECT_EQ(background->position(), (engine::Vec2{512, 384}));
    EXPECT_EQ(caption->position(), (engine::Vec2{436, 339}));
    EXPECT_EQ(title->localZOrder(), 2);
    EXPECT_EQ(background->localZOrder(), 0);
    auto dots = sprites("Loading_dot_animation.png");
    ASSERT_EQ(dots.size(), 3u);
    const float xs[] = {603, 631, 659};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(dots[i]->position(), (engine::Vec2{xs[i], 326}));
        EXPECT_EQ(dots[i]->scaleX(), 0.0f);
    }

    // The title rises linearly from just below the screen to (512, 1300) over 7 s.
    EXPECT_EQ(title->position(), (engine::Vec2{512, -200}));
    for (double t : {3.5, kRouteAt - kFrame}) {
        runUntil(t);
        EXPECT_NEAR(title->position().y, -200 + 1500 * now() / 7, 0.5) << "at " << t;
        EXPECT_FLOAT_EQ(title->position().x, 512);
    }
}

TEST_F(ShellFixture, TheDotsPopUpOneBySecondAndShrinkTogetherAt4100ms) {
    launch();
    auto dots = sprites("Loading_dot_animation.png");
    ASSERT_EQ(dots.size(), 3u);
    struct Sample {
        double t;
        float scales[3];
    };
    // Each pop and shrink takes 0.1 s.
    const Sample samples[] = {{0.95, {0, 0, 0}}, {1.15, {1, 0, 0}}, {2.15, {1, 1, 0}},
                              {3.15, {1, 1, 1}}, {4.05, {1, 1, 1}}, {4.25, {0, 0, 0}},
                              {5.25, {1, 0, 0}}};
    for (const Sample& s : samples) {
        runUntil(s.t);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(dots[i]->scaleX(), s.scales[i], 1e-4) << "dot " << i + 1 << " at " << s.t;
    }
}
