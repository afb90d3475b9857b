// The level selection screen: the page it opens on, paging, tiles, home, more apps and Back.
#include "engine/core/actions.h"
#include "game/LevelScreen.h"
#include "shell_fixture.h"

namespace {

// Stage points for taps. They are written out instead of read from the sprites, so a button that
// is moved makes these tests fail.
const engine::Vec2 kNext{964, 421};
const engine::Vec2 kPrev{60, 421};
const engine::Vec2 kMoreApps{964, 708};
const engine::Vec2 kHome{60, 708};
// Indexed from 1.
const engine::Vec2 kTiles[] = {{},         {319, 630}, {706, 625}, {321, 234}, {692, 251},
                               {690, 252}, {321, 236}, {319, 633}, {703, 627}};

class LevelScreenTest : public ShellFixture {
  protected:
    engine::Sprite* tile(int n) { return sprite("Level_" + std::to_string(n) + ".png"); }
    engine::Sprite* next() { return sprite("Level_NextButton.png"); }
    engine::Sprite* prev() { return sprite("Level_PrevButton.png"); }
    // Page 1 or 2 as the buttons show it, 0 when they disagree.
    int page() {
        // Full opacity marks the button that can be used and 150 the dimmed one. Page 1 therefore
        // has next bright and previous dim, page 2 the reverse.
        if (next()->opacity() == 255 && prev()->opacity() == 150) return 1;
        if (next()->opacity() == 150 && prev()->opacity() == 255) return 2;
        return 0;
    }
    // Tiles of `shown` are popping in or in (scale above 0); the others are shrunk to nothing.
    void expectTilesOf(int shown) {
        for (int n = 1; n <= 8; ++n) {
            // Tiles 1 to 4 belong to page 1 and 5 to 8 to page 2. For tile 6 with shown = 2 both
            // comparisons are false, so they agree and the tile is on the page.
            const bool onPage = (n <= 4) == (shown == 1);
            if (onPage) {
                EXPECT_GT(tile(n)->scaleX(), 0.0f) << "tile " << n;
            } else {
                EXPECT_EQ(tile(n)->scaleX(), 0.0f) << "tile " << n;
            }
        }
    }
    // Stricter than expectTilesOf: the tiles of the page must have reached full size, so call it
    // only once the pop-in is over.
    void expectTilesSettled(int shown) {
        for (int n = 1; n <= 8; ++n) {
            const bool onPage = (n <= 4) == (shown == 1);
            EXPECT_NEAR(tile(n)->scaleX(), onPage ? 1.0f : 0.0f, 1e-4) << "tile " << n;
        }
    }
};

struct OpenCase {
    const char* name;
    int lastTile;
    int page;
};

class Opens : public LevelScreenTest, public ::testing::WithParamInterface<OpenCase> {};

// Tiles 4 and 5 are the two sides of the page boundary, 1 and 8 the ends of the range.
TEST_P(Opens, OnThePageOfTheLastTileWithItsTilesPoppingInAfter300ms) {
    const OpenCase c = GetParam();
    gameState().selLevel = c.lastTile;
    setRouterCode(9);
    launch();
    // Drops whatever start-up has logged, so that effects() speaks only for the opening of the
    // screen.
    audio.clear();
    runUntil(kRouteAt + kFrame);
    ASSERT_EQ(screenName(), "LevelScreen");
    EXPECT_EQ(page(), c.page);
    EXPECT_TRUE(effects().empty()) << "the remembered page is opened without a click";
    runUntil(kRouteAt + 0.3 - kFrame);
    for (int n = 1; n <= 8; ++n) EXPECT_EQ(tile(n)->scaleX(), 0.0f) << "tile " << n;
    // The growth starts from zero at 0.3 s, so a frame or two must pass before the scale is
    // measurably above it.
    runUntil(kRouteAt + 0.3 + 2 * kFrame);
    expectTilesOf(c.page);
    // The 0.3 s wait and the 0.5 s growth add up to 0.8 s.
    runUntil(kRouteAt + 0.8 + kFrame);
    expectTilesSettled(c.page);
    EXPECT_EQ(gameState().selLevel, c.lastTile);
}

INSTANTIATE_TEST_SUITE_P(LevelScreen, Opens,
                         ::testing::Values(OpenCase{"afterStartup", 1, 1},
                                           OpenCase{"afterTile4", 4, 1},
                                           OpenCase{"afterTile5", 5, 2},
                                           OpenCase{"afterTile8", 8, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// The click, the page change and the shrinking of the tiles happen at the tap; only the squash and
// the new tiles' pop-in take time.
TEST_F(LevelScreenTest, NextAndPreviousSwitchThePageWithAClickAndASquash) {
    openLevelScreen();
    tap(kNext);
    EXPECT_EQ(effects(), std::vector<std::string>{"buttons.mp3"});
    EXPECT_EQ(page(), 2);
    EXPECT_TRUE(inputOn()) << "paging stays on this screen";
    for (int n = 1; n <= 8; ++n) EXPECT_EQ(tile(n)->scaleX(), 0.0f) << "all tiles shrink at once";
    // Halfway through the 0.8 s squash the button is at its narrowest and tallest.
    advance(0.4);
    EXPECT_NEAR(next()->scaleX(), 0.95f, 1e-3);
    EXPECT_NEAR(next()->scaleY(), 1.05f, 1e-3);
    advance(0.4 + kFrame);
    expectTilesSettled(2);
    EXPECT_FLOAT_EQ(next()->scaleX(), 1.0f);

    tap(kPrev);
    // effects() has not been cleared since the first tap, so the count covers both clicks.
    EXPECT_EQ(count(effects(), "buttons.mp3"), 2u);
    EXPECT_EQ(page(), 1);
    advance(0.8 + kFrame);
    expectTilesSettled(1);
    EXPECT_EQ(screenName(), "LevelScreen");
}

TEST_F(LevelScreenTest, TheDimmedButtonDoesNothing) {
    openLevelScreen();
    advance(1);
    tap(kPrev);
    EXPECT_TRUE(effects().empty());
    EXPECT_EQ(page(), 1);
    // With no action running, the dimmed button did not even start a squash.
    EXPECT_EQ(prev()->numberOfRunningActions(), 0u);
    expectTilesSettled(1);

    tap(kNext);
    advance(1);
    tap(kNext);
    // Two taps on next but a single click: the second one came when page 2 had already dimmed the
    // button.
    EXPECT_EQ(count(effects(), "buttons.mp3"), 1u);
    EXPECT_EQ(page(), 2);
    expectTilesSettled(2);
}

// Whether a button answers depends on its opacity and on its own squash. Next is tapped at 0 s,
// previous at 0.2 s and next again at 0.4 s, which is inside the first squash.
TEST_F(LevelScreenTest, ARunningSquashBlocksASecondSwitch) {
    openLevelScreen();
    advance(1);
    tap(kNext);  // next squashes for 0.8 s
    advance(0.2);
    tap(kPrev);  // back to page 1: next is active again but still squashing
    ASSERT_EQ(page(), 1);
    advance(0.2);
    tap(kNext);
    EXPECT_EQ(page(), 1);
    // One click from next and one from previous; the blocked tap made no sound.
    EXPECT_EQ(count(effects(), "buttons.mp3"), 2u);
    // 1.2 s after the first tap the squash of next is over, and so is the pop-in that previous
    // started at 0.2 s, which ends at 1.0 s.
    advance(0.8);
    expectTilesSettled(1);
    // Once the squash is over the button answers.
    tap(kNext);
    EXPECT_EQ(page(), 2);
    EXPECT_EQ(count(effects(), "buttons.mp3"), 3u);
}

class Tiles : public LevelScreenTest, public ::testing::WithParamInterface<int> {};

TEST_P(Tiles, ATileSetsTheCodeAndTheLastTileAndLeavesThroughTheLoadingScreen) {
    const int n = GetParam();
    openLevelScreen();
    // Tiles 5 to 8 lie almost on top of 1 to 4, for example tile 5 at (690, 252) and tile 4 at
    // (692, 251). The page must be turned first, and the click of doing so cleared from the log.
    if (n > 4) {
        tap(kNext);
        advance(0.8 + kFrame);
        audio.clear();
    }
    auto* level = screen<LevelScreen>();
    const double t0 = now();
    tap(kTiles[n]);
    EXPECT_EQ(routerCode(), n);
    EXPECT_EQ(gameState().selLevel, n);
    EXPECT_EQ(effects(), std::vector<std::string>{"buttons.mp3"});
    EXPECT_FALSE(inputOn());
    // Two tiles share nearly the same spot, so exactly one burst, together with the router code,
    // shows that the hidden one did not react.
    auto bursts = systems(level, "mapSelection.plist");
    ASSERT_EQ(bursts.size(), 1u) << "only the shown tile answers";
    EXPECT_EQ(bursts[0]->position(), kTiles[n]);
    EXPECT_FLOAT_EQ(bursts[0]->duration(), 0.5f);

    // Input is off until the route, so Back cannot cut in.
    back();
    EXPECT_EQ(routerCode(), n);
    // The route is held to 0.8 s after the tap, with one frame allowed on either side.
    runUntil(t0 + 0.8 - kFrame);
    EXPECT_EQ(screenName(), "LevelScreen");
    runUntil(t0 + 0.8 + kFrame);
    EXPECT_EQ(screenName(), "LoadingScreen");
    EXPECT_EQ(routerCode(), n);
    EXPECT_EQ(count(hostCalls(), "cache_Interstitial"), 1u);
}

INSTANTIATE_TEST_SUITE_P(LevelScreen, Tiles, ::testing::Range(1, 9));

TEST_F(LevelScreenTest, ATileAnswersWhileItIsStillPoppingIn) {
    // Input comes on at 0.5 s, while the pop-in (0.3 s wait, 0.5 s growth) still runs.
    openLevelScreen();
    // Guards the premise: if the pop-in were already over, the test would no longer cover a tap
    // during it.
    ASSERT_GT(tile(2)->numberOfRunningActions(), 0u);
    tap(kTiles[2]);
    EXPECT_EQ(routerCode(), 2);
    EXPECT_EQ(tile(2)->numberOfRunningActions(), 2u) << "the press runs with the pop-in";
}

// Home by button and home by the Back key end alike but differ on the way: the button clicks,
// turns input off and waits 0.8 s, while the key only stops the effects and leaves at once.
struct HomeCase {
    const char* name;
    bool backKey;
    double leavesAfter;
};

class Home : public LevelScreenTest, public ::testing::WithParamInterface<HomeCase> {};

TEST_P(Home, LeadsToTheMainScreenWithCodeZero) {
    const HomeCase c = GetParam();
    openLevelScreen(6);
    const double t0 = now();
    if (c.backKey) {
        back();
        EXPECT_EQ(audio.calls().front().what, "effects_stop");
        EXPECT_TRUE(effects().empty());
    } else {
        tap(kHome);
        EXPECT_EQ(effects(), std::vector<std::string>{"buttons.mp3"});
        EXPECT_FALSE(inputOn());
        runUntil(t0 + c.leavesAfter - kFrame);
        EXPECT_EQ(screenName(), "LevelScreen");
    }
    runUntil(t0 + c.leavesAfter + kFrame);
    EXPECT_EQ(screenName(), "LoadingScreen");
    EXPECT_EQ(routerCode(), 0);
    // The loading screen stays for 6 s before the main screen appears.
    runUntil(t0 + c.leavesAfter + 6 + kFrame);
    EXPECT_EQ(screenName(), "MainScreen");
    // The last tile is back at 1, so the next visit to the level screen would open on page 1.
    EXPECT_EQ(gameState().selLevel, 1);
}

INSTANTIATE_TEST_SUITE_P(LevelScreen, Home,
                         ::testing::Values(HomeCase{"homeButton", false, 0.8},
                                           HomeCase{"backKey", true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelScreenTest, MoreAppsOpensTheStorePageAfter800msWithInputAlreadyBackOn) {
    openLevelScreen();
    // Remembers the length of the trace, so that the search for the url event starts after
    // everything logged before the tap.
    const std::size_t mark = trace.events.size();
    tap(kMoreApps);
    EXPECT_EQ(effects(), std::vector<std::string>{"buttons.mp3"});
    EXPECT_FALSE(inputOn());
    advance(0.8 - kFrame);
    EXPECT_TRUE(platform.urls().empty());
    advance(2 * kFrame);
    ASSERT_EQ(platform.urls(), std::vector<std::string>{
                                   "https://play.google.com/store/apps/developer?id=Brightnook"});
    // Looks at the input state just before the url event: input has to be back on by then, not
    // merely some time after it.
    EXPECT_EQ(inputStateBefore(indexOf("\"ev\":\"url\"", mark)), "on");
    EXPECT_EQ(screenName(), "LevelScreen");
    tap(kNext);
    EXPECT_EQ(page(), 2);
}

// The music is started and muted before the route, so the silence and the restored volume can only
// come from the change of screens.
TEST_F(LevelScreenTest, TheScreenStopsTheMusicAndUndoesAMute) {
    setRouterCode(9);
    launch();
    eng->audio().playBackgroundMusic("bg_music.mp3", true);
    eng->audio().setBackgroundMusicVolume(0);
    runUntil(kRouteAt + kFrame);
    ASSERT_EQ(screenName(), "LevelScreen");
    EXPECT_FALSE(audio.musicPlaying());
    EXPECT_FLOAT_EQ(eng->audio().backgroundMusicVolume(), 1.0f);
}

// Each animal and note waits a whole number of seconds from 1 to 5, drawn once: the same wait
// opens every cycle of its loop.
TEST_F(LevelScreenTest, AnimalsAndNotesKeepTheirOwnWaitOfOneToFiveSeconds) {
    openLevelScreen();
    // One record for each looping sprite. starts holds the times, counted from the route, at which
    // it went from rest to motion.
    struct Watch {
        engine::Sprite* s;
        double cycle;  // the loop's length without the wait
        bool note;
        std::vector<double> starts;
        bool moving = false;
    };
    std::vector<Watch> watches;
    for (int i = 1; i <= 4; ++i)
        watches.push_back({sprite("Level_Animal_" + std::to_string(i) + ".png"), 3.6, false, {}});
    for (int i = 1; i <= 5; ++i)
        watches.push_back({sprite("Level_Music_Notes_" + std::to_string(i) + ".png"), 2, true, {}});
    for (auto& w : watches) ASSERT_TRUE(w.s);

    // 20 s is enough for two starts even in the slowest case: an animal with a 5 s wait starts at
    // 5 s and again at 5 + 5 + 3.6 = 13.6 s.
    while (now() < kRouteAt + 20) {
        step();
        for (auto& w : watches) {
            // A note shows its motion by fading below full opacity, an animal by growing. The
            // small margin above 1 keeps float rounding from counting as growth.
            const bool moving = w.note ? w.s->opacity() < 255 : w.s->scaleX() > 1.0001f;
            // Only the change from rest to motion is recorded, otherwise every frame of a move
            // would count as a start.
            if (moving && !w.moving) w.starts.push_back(now() - kRouteAt);
            w.moving = moving;
        }
    }
    for (const auto& w : watches) {
        ASSERT_GE(w.starts.size(), 2u) << w.s->file();
        // The first start comes right after the first wait, so rounding it to a whole second
        // recovers the number drawn; the check below allows two frames of lag.
        const double wait = std::round(w.starts[0]);
        EXPECT_NEAR(w.starts[0], wait, 2 * kFrame) << w.s->file();
        EXPECT_GE(wait, 1) << w.s->file();
        EXPECT_LE(wait, 5) << w.s->file();
        for (std::size_t k = 1; k < w.starts.size(); ++k) {
            // An animal with a 3 s wait must start every 3 + 3.6 = 6.6 s. A wait drawn anew for
            // each cycle would shift the gap by whole seconds, far beyond two frames.
            EXPECT_NEAR(w.starts[k] - w.starts[k - 1], wait + w.cycle, 2 * kFrame)
                << w.s->file() << " cycle " << k;
        }
    }
}

}  // namespace
