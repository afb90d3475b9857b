// The title screen: its music and set-up, the three buttons and the Back key.
#include "engine/core/actions.h"
#include "game/MainScreen.h"
#include "game/Particle.h"
#include "shell_fixture.h"

namespace {

// Tap points in the 1024 x 768 design area. kPlay is also the exact position expected of the
// burst, so it can't be swapped for another point that merely lies on the button.
const engine::Vec2 kPlay{525, 195};
const engine::Vec2 kMoreApps{964, 708};
const engine::Vec2 kVideo{60, 708};

class MainScreenTest : public ShellFixture {};

TEST_F(MainScreenTest, TheMainScreenRestartsItsMusicAndResetsTheRememberedTile) {
    // A fresh game state already holds 1, so the reset shows only if another value is put here
    // first.
    gameState().selLevel = 7;
    setRouterCode(0);
    launch();
    // Forgets the jingle of the start-up loading screen, so that calls()[0] below is the first
    // audio call made after it.
    audio.clear();
    runUntil(kRouteAt + kFrame);
    ASSERT_EQ(screenName(), "MainScreen");
    EXPECT_EQ(gameState().selLevel, 1);
    // Asserted rather than expected, because the lines below index into the list.
    ASSERT_GE(audio.calls().size(), 2u);
    EXPECT_EQ(audio.calls()[0].what, "music_stop");
    EXPECT_EQ(audio.calls()[1].what, "music");
    EXPECT_EQ(audio.calls()[1].file, "bg_music.mp3");
    EXPECT_TRUE(audio.calls()[1].loop);
    // The particle layer sits over everything the screen shows.
    auto* main = screen<MainScreen>();
    int layers = 0;
    for (const auto& c : main->children()) {
        if (dynamic_cast<Particle*>(c.get())) {
            ++layers;
            EXPECT_EQ(c->localZOrder(), 100);
        }
    }
    EXPECT_EQ(layers, 1);
    EXPECT_EQ(systems(main, "backDustyParticles.plist").size(), 1u);
}

TEST_F(MainScreenTest, PlayShowsItsBurstWithoutAClickAndLeavesForTheLevelScreenAfter800ms) {
    openMainScreen();
    auto* main = screen<MainScreen>();
    // The deadlines below count from the tap, not from when the screen opened.
    const double t0 = now();
    tap(kPlay);
    EXPECT_TRUE(effects().empty()) << "Play has no click sound";
    EXPECT_FALSE(inputOn());
    auto bursts = systems(main, "mapSelection.plist");
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_EQ(bursts[0]->position(), kPlay);
    EXPECT_FLOAT_EQ(bursts[0]->duration(), 0.5f);
    EXPECT_EQ(bursts[0]->localZOrder(), 0);

    runUntil(t0 + 0.8 - kFrame);
    EXPECT_EQ(screenName(), "MainScreen");
    // The router code changes only as the screen is left: still 0 one frame before the deadline, 9
    // one frame after it.
    EXPECT_EQ(routerCode(), 0);
    EXPECT_FALSE(inputOn());
    runUntil(t0 + 0.8 + kFrame);
    EXPECT_EQ(screenName(), "LoadingScreen");
    EXPECT_EQ(routerCode(), 9);
    // The fade, not the screen, gives input back.
    runUntil(t0 + 0.8 + 0.5 - 2 * kFrame);
    // The fade takes 0.5 s from the switch at 0.8 s, so input comes back about 1.3 s after the
    // tap. The two checks sit on either side of that moment.
    EXPECT_FALSE(inputOn());
    runUntil(t0 + 0.8 + 0.5 + kFrame);
    EXPECT_TRUE(inputOn());

    // Code 9: the interstitial 2.5 s into the loading screen, then the level screen at 6 s.
    runUntil(t0 + 0.8 + 2.5 + kFrame);
    EXPECT_EQ(count(hostCalls(), "showInterstitial"), 1u);
    // The 6 s run from the loading screen's appearance, which puts the level screen 6.8 s after
    // the tap.
    runUntil(t0 + 0.8 + 6 + kFrame);
    EXPECT_EQ(screenName(), "LevelScreen");
}

TEST_F(MainScreenTest, ThePlayButtonKeepsSpinningUnderItsMenuPress) {
    openMainScreen();
    engine::Sprite* play = sprite("MainScreen_PlayBtn.png");
    ASSERT_TRUE(play);
    EXPECT_EQ(play->localZOrder(), 10);
    tap(kPlay);
    // A count of 1 would mean that the press had replaced the idle loop or had not started.
    EXPECT_EQ(play->numberOfRunningActions(), 2u) << "the idle loop and the press run together";
}

// One button that calls out of the game. The name becomes the test's suffix; traced is searched
// for inside an event's body, so it may be just a part of it.
struct CallOutCase {
    const char* name;
    engine::Vec2 button;
    const char* traced;  // what reaches the host after 0.8 s
};

class CallOut : public ShellFixture, public ::testing::WithParamInterface<CallOutCase> {};

TEST_P(CallOut, ClicksWaits800msThenSwitchesInputOnBeforeCallingOut) {
    const CallOutCase c = GetParam();
    openMainScreen();
    const double t0 = now();
    // openMainScreen() clears sounds and host calls but not the trace, so the search has to start
    // behind the start-up events. The indices found still count from the start of the whole trace.
    const std::size_t mark = trace.events.size();
    tap(c.button);
    EXPECT_EQ(effects(), std::vector<std::string>{"buttons.mp3"});
    EXPECT_FALSE(inputOn());

    runUntil(t0 + 0.8 - kFrame);
    EXPECT_EQ(indexOf(c.traced, mark), -1);
    runUntil(t0 + 0.8 + kFrame);
    const long call = indexOf(c.traced, mark);
    ASSERT_NE(call, -1);
    // The tap switched input off, so "on" here proves that it was switched back before the call
    // went out. Checking inputOn() after the call could not show that order.
    EXPECT_EQ(inputStateBefore(call), "on");
    EXPECT_EQ(screenName(), "MainScreen");
    EXPECT_EQ(routerCode(), 0);

    // Back from the store or the video, the screen answers again.
    tap(c.button);
    // Two clicks in all, the first tap's and this one: the second is heard only if the button
    // takes input again.
    EXPECT_EQ(count(effects(), "buttons.mp3"), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    MainScreen, CallOut,
    ::testing::Values(CallOutCase{"moreApps", kMoreApps,
                                  "\"ev\":\"url\",\"url\":\"https://play.google.com/store/apps/"
                                  "developer?id=Brightnook\""},
                      CallOutCase{"video", kVideo,
                                  "\"ev\":\"host\",\"method\":\"ApplovinInterstitial\""}),
    [](const auto& info) { return std::string(info.param.name); });

struct SecondTapCase {
    const char* name;
    // The second tap comes 0.4 s after the first, halfway through its wait.
    engine::Vec2 first, second;
    // What the first tap's action did, and nothing more.
    std::size_t urls, videos;
    const char* screenAfter;
};

class SecondTap : public ShellFixture, public ::testing::WithParamInterface<SecondTapCase> {};

TEST_P(SecondTap, WithinTheFirstTaps800msIsIgnoredBackIncluded) {
    const SecondTapCase c = GetParam();
    openMainScreen();
    const double t0 = now();
    tap(c.first);
    // Taken from the run instead of written out, because Play makes no click while the other two
    // buttons do.
    const auto effectsAfterFirst = effects();
    advance(0.4);
    tap(c.second);
    // Back would end the game on this screen if it were heard, which is what the hasEnded() check
    // below looks for.
    back();
    EXPECT_EQ(effects(), effectsAfterFirst);
    EXPECT_FALSE(stage().hasEnded());
    // Measured from the first tap: a second tap that restarted the wait would put the action off
    // to 1.2 s, and the counts below would fall short.
    runUntil(t0 + 0.8 + kFrame);
    EXPECT_EQ(platform.urls().size(), c.urls);
    EXPECT_EQ(count(hostCalls(), "ApplovinInterstitial"), c.videos);
    EXPECT_EQ(screenName(), c.screenAfter);
}

INSTANTIATE_TEST_SUITE_P(
    MainScreen, SecondTap,
    ::testing::Values(SecondTapCase{"moreAppsThenVideo", kMoreApps, kVideo, 1, 0, "MainScreen"},
                      SecondTapCase{"moreAppsTwice", kMoreApps, kMoreApps, 1, 0, "MainScreen"},
                      SecondTapCase{"playThenMoreApps", kPlay, kMoreApps, 0, 0, "LoadingScreen"},
                      SecondTapCase{"videoThenPlay", kVideo, kPlay, 0, 1, "MainScreen"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainScreenTest, WhereButtonsOverlapOnlyTheFirstInTheOrderMoreAppsVideoPlayAnswers) {
    openMainScreen();
    // Stack all three on one point.
    engine::Sprite* video = sprite("videoBtn.png");
    engine::Sprite* play = sprite("MainScreen_PlayBtn.png");
    ASSERT_TRUE(video && play);
    // Without its running loop, Play stays exactly as it is placed below.
    play->stopAllActions();
    video->setPosition(kMoreApps);
    play->setPosition(kMoreApps);
    tap(kMoreApps);
    // Besides letting the action happen, this wait brings input back, which the second tap below
    // depends on.
    advance(0.8 + kFrame);
    EXPECT_EQ(platform.urls().size(), 1u);
    EXPECT_EQ(count(hostCalls(), "ApplovinInterstitial"), 0u);
    EXPECT_EQ(screenName(), "MainScreen");

    // With more apps out of the way, video comes before Play.
    sprite("more-apps.png")->setPosition(-500, -500);
    tap(kMoreApps);
    advance(0.8 + kFrame);
    EXPECT_EQ(count(hostCalls(), "ApplovinInterstitial"), 1u);
    EXPECT_EQ(screenName(), "MainScreen");
}

TEST_F(MainScreenTest, ATapAwayFromTheButtonsDoesNothingOnTheMainScreen) {
    openMainScreen();
    tap(900, 100);
    tap(512, 500);
    EXPECT_TRUE(effects().empty());
    EXPECT_TRUE(inputOn());
    // Longer than the 0.8 s wait of the buttons, so that a delayed action would have shown by now.
    advance(1);
    EXPECT_EQ(screenName(), "MainScreen");
    EXPECT_TRUE(platform.urls().empty());
}

TEST_F(MainScreenTest, BackOnTheMainScreenSilencesEffectsAndEndsTheGameLeavingTheMusic) {
    openMainScreen();
    const std::size_t mark = trace.events.size();
    back();
    EXPECT_TRUE(stage().hasEnded());
    EXPECT_NE(indexOf("\"ev\":\"effects_stop\"", mark), -1);
    // indexOf() gives -1 for a missing event. A missing stop would pass this comparison, hence the
    // check above; a missing end makes it fail.
    EXPECT_LT(indexOf("\"ev\":\"effects_stop\"", mark), indexOf("\"ev\":\"end\"", mark));
    // The screen stops the music once when it opens, so only events from mark on count.
    EXPECT_EQ(indexOf("\"ev\":\"music_stop\"", mark), -1);
    EXPECT_EQ(screenName(), "MainScreen");
}

TEST_F(MainScreenTest, TheTitleAndAnimalsRunTheirLoops) {
    openMainScreen();
    // Piece i pulses at i seconds into each 6 s cycle, counted from when the screen started to
    // show.
    const double shownAt = kRouteAt;
    engine::Sprite* piece2 = sprite("MainScreen_Title_2.png");
    engine::Sprite* animal3 = sprite("MainScreen_Animal_3_1.png");
    ASSERT_TRUE(piece2 && animal3);
    EXPECT_EQ(piece2->position(), (engine::Vec2{277, 455}));
    EXPECT_EQ(animal3->position(), (engine::Vec2{765, 668}));
    EXPECT_EQ(animal3->localZOrder(), 1);
    // Piece 2 starts its pulse at 2 s: it is largest at 2.5 s, back to normal size by 3.2 s, and
    // largest again at 6 + 2.5 = 8.5 s.
    runUntil(shownAt + 2.5);
    EXPECT_NEAR(piece2->scaleX(), 1.1f, 1e-3);
    runUntil(shownAt + 3.2);
    EXPECT_NEAR(piece2->scaleX(), 1.0f, 1e-3);
    runUntil(shownAt + 8.5);
    EXPECT_NEAR(piece2->scaleX(), 1.1f, 1e-3) << "the cycle repeats after 6 s";
    // Two pictures, 0.2 s each.
    runUntil(shownAt + 8.65);
    // A round of both pictures lasts 0.4 s. 21 rounds end at 8.4 s, so 8.65 s is 0.25 s into the
    // next and shows the second picture; 8.85 s is 0.05 s into the round after that and shows the
    // first.
    EXPECT_EQ(animal3->file(), "MainScreen_Animal_3_2.png");
    runUntil(shownAt + 8.85);
    EXPECT_EQ(animal3->file(), "MainScreen_Animal_3_1.png");
}

}  // namespace
