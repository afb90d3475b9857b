// The loading screen: the start-up jingle, the advertisement calls, its router over the game's
// list of screens, Back and taps, and its layout.
#include "engine/core/actions.h"
#include "game/Navigation.h"
#include "game/Screens.h"
#include "shell_fixture.h"

namespace {

constexpr const char* kJingle = "brightnook_loading.mp3";

// Every screen a router code leads to, in the game's list.
std::vector<const ScreenEntry*> routedScreens() {
    // Holds pointers into the game's list, not copies, so the entries must stay in place for as
    // long as the parameterised tests run.
    std::vector<const ScreenEntry*> out;
    for (const ScreenEntry& e : screens()) {
        // Leaves out the loading screen itself, which no code leads to. The tests fed from this
        // list can therefore read the route without checking that it is set.
        if (e.route) out.push_back(&e);
    }
    return out;
}

// Names each parameterised test after its screen. GoogleTest wants these names unique and made of
// letters, digits and underscores, which binds the names in the game's list too.
std::string screenTag(const ::testing::TestParamInfo<const ScreenEntry*>& info) {
    return info.param->name;
}

class LoadingScreenTest : public ShellFixture {};

TEST_F(LoadingScreenTest, AtStartUpPlaysTheJingleAsksForACacheAndOpensTheMainScreenAt6s) {
    // No router code is set: a fresh game state points at the main screen, and that is the route
    // taken at 6 s.
    launch();
    EXPECT_EQ(screenName(), "LoadingScreen");
    EXPECT_EQ(effects(), std::vector<std::string>{kJingle});
    EXPECT_EQ(hostCalls(), std::vector<std::string>{"cache_Interstitial"});
    EXPECT_TRUE(gameState().isGameLoaded);

    runUntil(kRouteAt - kFrame);
    EXPECT_EQ(screenName(), "LoadingScreen");
    runUntil(kRouteAt + kFrame);
    EXPECT_EQ(screenName(), "MainScreen");
    EXPECT_TRUE(stage().inTransition()) << "the main screen comes in through the fade";
    runUntil(kInputBackAt + kFrame);
    EXPECT_FALSE(stage().inTransition());
    // Still the one request from creation: the route to the main screen shows no interstitial on
    // the way.
    EXPECT_EQ(hostCalls(), std::vector<std::string>{"cache_Interstitial"});
}

TEST_F(LoadingScreenTest, TheJinglePlaysOnlyOnTheFirstLoadingScreenOfTheProcess) {
    launch();
    runUntil(1);
    // Later loading screens, whatever their route, stay silent.
    for (int code : {9, 0}) {
        setRouterCode(code);
        navigation::showLoadingScreen();
        // Well short of 6 s, so each loading screen is replaced by the next before it can route.
        advance(1);
    }
    // The sounds are not cleared in between, so this counts the jingle over all three loading
    // screens.
    EXPECT_EQ(count(effects(), kJingle), 1u);
}

class Ads : public ShellFixture, public ::testing::WithParamInterface<const ScreenEntry*> {};

// A loading screen shown after start-up, so that only its own advertisement calls are counted.
TEST_P(Ads, CodeNineShowsAt2500msAndNeverCachesOthersCacheAtOnceAndNeverShow) {
    const ScreenEntry& target = *GetParam();
    // The level screen's route shows the interstitial cached on the way to any other.
    const bool toLevels = target.route == RouterCode::LevelScreen;
    // For the level screen this gives 0 caches and 1 show, for PianoView 1 cache and 0 shows.
    const std::size_t caches = toLevels ? 0 : 1, shows = toLevels ? 1 : 0;
    launch();
    // Forgets the cache request made by the start-up loading screen.
    host.clear();
    // Must come before the loading screen is made, because whether to cache is settled on creation
    // from this code.
    setRouterCode(static_cast<int>(*target.route));
    navigation::showLoadingScreen();
    const double shownAt = now();
    EXPECT_EQ(count(hostCalls(), "cache_Interstitial"), caches) << "cache is asked for on creation";

    runUntil(shownAt + 2.5 - kFrame);
    EXPECT_EQ(count(hostCalls(), "showInterstitial"), 0u);
    runUntil(shownAt + 2.5 + kFrame);
    EXPECT_EQ(count(hostCalls(), "showInterstitial"), shows);

    // Stops one frame short of the route, so that only the loading screen's own calls are counted.
    runUntil(shownAt + 6 - kFrame);
    EXPECT_EQ(count(hostCalls(), "cache_Interstitial"), caches);
    EXPECT_EQ(count(hostCalls(), "showInterstitial"), shows);
    for (const auto& call : host.calls()) {
        // The class path with slashes and the signature follow JNI: "()V" is a method that takes
        // nothing and returns nothing.
        EXPECT_EQ(call.classPath, "com/quillmoor/HarborTunes/TinyStage/AppActivity");
        EXPECT_EQ(call.signature, "()V");
    }
}

INSTANTIATE_TEST_SUITE_P(LoadingScreen, Ads, ::testing::ValuesIn(routedScreens()), screenTag);

TEST_F(LoadingScreenTest, AMissingHostMethodIsSkippedAndTheRouteGoesOn) {
    // Replaced before launch(), since the first host call is made as the loading screen is
    // created.
    host = engine::RecordingHostBridge{};  // knows no method at all
    launch();
    runUntil(kRouteAt + kFrame);
    EXPECT_EQ(screenName(), "MainScreen");
    // The attempt is recorded even though the method was not found, and it is not repeated.
    ASSERT_EQ(host.calls().size(), 1u);
    EXPECT_FALSE(host.calls()[0].found);
}

class Routes : public ShellFixture, public ::testing::WithParamInterface<const ScreenEntry*> {};

TEST_P(Routes, At6sTheCodeNamesTheNextScreenAndStaysSet) {
    const ScreenEntry& target = *GetParam();
    const int code = static_cast<int>(*target.route);
    // The first loading screen leaves this flag true, so the routes are tried in the state that
    // later loading screens find.
    gameState().isGameLoaded = true;
    setRouterCode(code);
    launch();
    runUntil(kRouteAt - kFrame);
    EXPECT_EQ(screenName(), "LoadingScreen");
    runUntil(kRouteAt + kFrame);
    EXPECT_EQ(screenName(), target.name);
    // Routing does not reset the code; it keeps naming the screen that is showing.
    EXPECT_EQ(routerCode(), code);
}

INSTANTIATE_TEST_SUITE_P(LoadingScreen, Routes, ::testing::ValuesIn(routedScreens()), screenTag);

class UnknownCode : public ShellFixture, public ::testing::WithParamInterface<int> {};

TEST_P(UnknownCode, LeavesTheLoadingScreenShowingWithItsDotsCycling) {
    setRouterCode(GetParam());
    launch();
    auto dots = sprites("Loading_dot_animation.png");
    ASSERT_EQ(dots.size(), 3u);
    // 1.2 s into the fifth 4.1 s cycle: dot 1 is up, dot 2 not yet.
    runUntil(4 * 4.1 + 1.2);
    // At 17.6 s the 6 s deadline is long past. The dots show that the screen is still running and
    // not frozen: dot 1 pops up 1 s into a cycle, dot 2 at 2 s.
    EXPECT_EQ(screenName(), "LoadingScreen");
    EXPECT_FALSE(stage().inTransition());
    EXPECT_FLOAT_EQ(dots[0]->scaleX(), 1.0f);
    EXPECT_FLOAT_EQ(dots[1]->scaleX(), 0.0f);
    runUntil(30);
    EXPECT_EQ(screenName(), "LoadingScreen");
}

// The codes in use run from 0 to 9, so -1 and 10 are the nearest ones outside at either end.
INSTANTIATE_TEST_SUITE_P(LoadingScreen, UnknownCode, ::testing::Values(-1, 10, 42));

TEST_F(LoadingScreenTest, BackOnlySilencesTheEffects) {
    launch();
    runUntil(1);
    const auto before = audio.calls().size();
    const auto hostBefore = host.calls().size();
    back();
    // Exactly one more audio call, so Back does nothing else to the sound.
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

TEST_F(LoadingScreenTest, OtherKeysAndTapsDoNothing) {
    launch();
    runUntil(1);
    const auto before = audio.calls().size();
    key(7);
    tap(512, 384);
    // The middle of the "loading" caption, a picture that might be taken for a button.
    tap(436, 339);
    touch(engine::TouchPhase::Cancelled, {512, 384});
    EXPECT_EQ(audio.calls().size(), before);
    EXPECT_EQ(screenName(), "LoadingScreen");
    runUntil(kRouteAt + kFrame);
    EXPECT_EQ(screenName(), "MainScreen");
}

TEST_F(LoadingScreenTest, Layout) {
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
    // The rise lasts 7 s but the route comes at 6 s, so the last sample is taken one frame before
    // the screen gives way, with the title at about 1082 of its 1300.
    for (double t : {3.5, kRouteAt - kFrame}) {
        runUntil(t);
        // Uses now() instead of t because time moves in whole frames: one frame lifts the title by
        // about 3.6, far more than the 0.5 allowed.
        EXPECT_NEAR(title->position().y, -200 + 1500 * now() / 7, 0.5) << "at " << t;
        EXPECT_FLOAT_EQ(title->position().x, 512);
    }
}

TEST_F(LoadingScreenTest, TheDotsPopUpOneBySecondAndShrinkTogetherAt4100ms) {
    launch();
    auto dots = sprites("Loading_dot_animation.png");
    ASSERT_EQ(dots.size(), 3u);
    // The expected scale of each dot at time t, counted from launch.
    struct Sample {
        double t;
        float scales[3];
    };
    // Each pop and shrink takes 0.1 s.
    const Sample samples[] = {{0.95, {0, 0, 0}}, {1.15, {1, 0, 0}}, {2.15, {1, 1, 0}},
                              {3.15, {1, 1, 1}}, {4.05, {1, 1, 1}}, {4.25, {0, 0, 0}},
                              {5.25, {1, 0, 0}}};
    // The samples must be in rising order, as time only runs forward. Each lies 0.05 s clear of a
    // movement: dot 1 grows from 1.0 to 1.1 s and is read at 0.95 and 1.15. The last, 5.25 s, is
    // 1.15 s into the second 4.1 s cycle and so matches the second sample.
    for (const Sample& s : samples) {
        runUntil(s.t);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(dots[i]->scaleX(), s.scales[i], 1e-4) << "dot " << i + 1 << " at " << s.t;
    }
}

}  // namespace
