// The game's list of screens against the game description: the router code that leads to each
// screen and each activity's button on its switcher bar. The loading screen's router and the bars
// follow the list (their own tests walk it), so a code or a button given to the wrong screen
// shows here.
#include <iterator>
#include <optional>
#include <string>

#include "game/Screens.h"
#include "game_fixture.h"

namespace {

struct Expected {
    const char* name;
    std::optional<int> code;
    SwitcherBar bar;
    int slot;
};

const Expected kExpected[] = {
    {"LoadingScreen", std::nullopt, SwitcherBar::None, 0},
    {"MainScreen", 0, SwitcherBar::None, 0},
    {"PianoView", 1, SwitcherBar::Instrument, 1},
    {"BandView", 2, SwitcherBar::Instrument, 3},
    {"Xylophone", 3, SwitcherBar::Instrument, 2},
    {"GuitarView", 4, SwitcherBar::Instrument, 4},
    {"AnimalInstrumentView", 5, SwitcherBar::Learning, 4},
    {"AnimalSoundView", 6, SwitcherBar::Learning, 3},
    {"NumbersView", 7, SwitcherBar::Learning, 1},
    {"AlphabetView", 8, SwitcherBar::Learning, 2},
    {"LevelScreen", 9, SwitcherBar::None, 0},
};

std::optional<int> codeOf(const ScreenEntry& row) {
    if (!row.route) return std::nullopt;
    return static_cast<int>(*row.route);
}

}  // namespace

TEST(ScreenList, HoldsEveryScreenOnceWithItsCodeAndItsBarButton) {
    ASSERT_EQ(screens().size(), std::size(kExpected));
    for (const Expected& e : kExpected) {
        const ScreenEntry* row = screens().named(e.name);
        ASSERT_NE(row, nullptr) << e.name;
        EXPECT_EQ(codeOf(*row), e.code) << e.name;
        EXPECT_EQ(row->bar, e.bar) << e.name;
        EXPECT_EQ(row->slot, e.slot) << e.name;
        if (e.code) {
            EXPECT_EQ(screens().find(static_cast<RouterCode>(*e.code)), row) << e.name;
        }
        if (e.slot) {
            EXPECT_EQ(screens().onBar(e.bar, e.slot), row) << e.name;
        }
    }
    EXPECT_EQ(screens().loadingScreen(), screens().named("LoadingScreen"));
}

// The menus sit on no bar with slot 0: asking for "no bar" must not find them.
TEST(ScreenList, FindsNothingWhereNoScreenIs) {
    EXPECT_EQ(screens().onBar(SwitcherBar::None, 0), nullptr);
    EXPECT_EQ(screens().onBar(SwitcherBar::Instrument, 0), nullptr);
    EXPECT_EQ(screens().onBar(SwitcherBar::Learning, 5), nullptr);
    for (int code : {-1, 10, 42}) EXPECT_EQ(screens().find(static_cast<RouterCode>(code)), nullptr);
    EXPECT_EQ(screens().named("Particle"), nullptr);
}

class ScreenListScenes : public GameFixture {};

// The name is what the trace and the tests see of a screen, so each factory must make the screen
// its row names.
TEST_F(ScreenListScenes, EachFactoryMakesTheScreenItsRowNames) {
    launch();
    for (const ScreenEntry& row : screens()) {
        auto scene = row.createScene();
        ASSERT_NE(scene, nullptr) << row.name;
        EXPECT_EQ(scene->screenName(), row.name);
    }
}

// A screen learns who it is from the row it is made from, not from its class: the same factory
// under another name and on the other bar is traced by that name and shows that bar's buttons, so
// renaming a class can change neither.
TEST_F(ScreenListScenes, AScreenTakesItsNameAndItsBarFromItsRow) {
    launch();
    ScreenEntry piano = *screens().find(RouterCode::Piano);
    piano.name = "Renamed";
    piano.bar = SwitcherBar::Learning;
    piano.slot = 3;
    auto scene = piano.createScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->screenName(), "Renamed");
    for (int i = 1; i <= 4; ++i) {
        const std::string n = std::to_string(i);
        EXPECT_EQ(sprites("LevelsBtn" + n + ".png", scene.get()).size(), 1u) << "button " << i;
        EXPECT_TRUE(sprites("InstrumentLevelBtn" + n + ".png", scene.get()).empty()) << i;
    }
}

// The game's state belongs to its engine: what one engine's player changed is not what the next
// engine starts from, so no host or test resets it by hand.
TEST(GameStateTest, EachEngineStartsFromTheInitialValues) {
    for (int round = 0; round < 2; ++round) {
        engine::Engine e;
        const GameState& fresh = gameState();
        EXPECT_EQ(fresh.whichLevel, RouterCode::MainScreen) << "round " << round;
        EXPECT_EQ(fresh.selLevel, 1) << "round " << round;
        EXPECT_FALSE(fresh.isGameLoaded) << "round " << round;
        EXPECT_EQ(fresh.i5_Width, 0) << "round " << round;
        gameState() = GameState{RouterCode::LevelScreen, 7, true, 60};
    }
}
