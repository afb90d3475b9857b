// Taps on the four learning screens: every item's sound and burst, tiles that keep falling through
// their pop, animals that stop where they are caught, the animal-instruments overlay and its
// shared reorder timer, and what the frame's buttons stop and where the learning bar leads.
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "game/GameState.h"
#include "learning_fixture.h"

namespace {

using Calls = std::vector<std::string>;

// The order follows the numbering of the Learning enum. Each entry becomes one run of the
// LearningItems tests, named by screenTag.
const Learning kScreens[] = {Learning::Numbers, Learning::Alphabet, Learning::AnimalSound,
                             Learning::AnimalInstrument};

// GoogleTest needs a distinct, non-empty name for each parameter. learningClass returns an empty
// string when the bar has no entry for the value, so each screen here must have one.
std::string screenTag(const ::testing::TestParamInfo<Learning>& info) {
    return learningClass(info.param);
}

// The complete log a tap on an item must leave: running effects are cut first, then the item's own
// sound starts. Tests compare it with the whole of calls(), so an extra call or a swapped order
// fails too.
Calls played(const std::string& sound) { return {"effects_stop", "effect " + sound}; }

class AlphabetViewTest : public LearningFixture {};
class AnimalInstrumentViewTest : public LearningFixture {};
class AnimalSoundViewTest : public LearningFixture {};

// ---- every item -----------------------------------------------------------------------------

class LearningItems : public LearningFixture, public ::testing::WithParamInterface<Learning> {};

// Works through the items of one screen in turn, taking the expected place and sound from plan()
// and the moving sprite from item().
TEST_P(LearningItems, EachItemAtRestPlaysItsOwnSoundBurstsWhereItIsAndPops) {
    const Learning l = GetParam();
    open(l);
    // By 4.5 s the entry moves are over. The latest is letter 26, which leaves at 0.5 + 0.1 * 26 =
    // 3.1 s and falls for a second.
    runUntil(4.5);
    for (int n = 1; n <= itemCount(l); ++n) {
        const ItemPlan p = plan(l, n);
        const std::string what = "item " + std::to_string(n);
        // The log is emptied for each item, or calls() would still hold the sounds of the items
        // before it.
        audio.clear();
        tap(p.home);
        EXPECT_EQ(calls(), played(p.sound)) << what;
        step();
        ASSERT_TRUE(lastBurst().has_value()) << what;
        // Bursts of earlier items may still be on the layer. lastBurst() keeps the last particle
        // system among the children, so this compares the one just added.
        EXPECT_EQ(*lastBurst(), p.home) << what;
        // The pop is deepest 0.1 s after the tap. The step above has already used one frame of
        // that, so one frame is taken off here.
        runUntil(stage().time() + 0.1 - kFrameTime);
        expectScale(item(n), 0.9f, 0.9f, "pop at its deepest");
        // Lets the pop finish before the next item is tapped, so that each item starts from full
        // scale.
        advance(0.15);
        expectScale(item(n), 1, 1, "pop over");
        expectAt(item(n), p.home, what + " stays home");
    }
}

INSTANTIATE_TEST_SUITE_P(Learning, LearningItems, ::testing::ValuesIn(kScreens), screenTag);

// Places and file names are written out here instead of taken from plan(), as a check on its
// letter arithmetic. Z is n = 26: column 26 - 21 = 5, so x = 133 + 127 * 5 = 768, on the bottom
// row at y = 179.
TEST_F(AlphabetViewTest, LettersAToZPlayTheirPlaceInTheAlphabet) {
    open(Learning::Alphabet);
    runUntil(4.5);
    audio.clear();
    tap(133, 534);
    EXPECT_EQ(calls(), played("Sound_2_1.mp3")) << "A";
    audio.clear();
    tap(768, 179);
    EXPECT_EQ(calls(), played("Sound_2_26.mp3")) << "Z";
}

// ---- tiles ----------------------------------------------------------------------------------

class FallingTile : public LearningFixture, public ::testing::WithParamInterface<Learning> {};

// The fall and the pops must run side by side: a tap may add a scale action to the tile but must
// not stop or restart its move.
TEST_P(FallingTile, PopsWithoutStoppingItsFallAndStillLandsOnItsSlot) {
    const Learning l = GetParam();
    open(l);
    constexpr int n = 5;  // falls from 1.0 s to 2.0 s
    const ItemPlan p = plan(l, n);
    engine::Sprite* tile = item(n);

    // 0.3 s into the fall the tile should be below the top edge but not yet at its slot. The two
    // asserts below hold the test to that, since a tap on a resting tile would prove nothing about
    // falling.
    runUntil(1.3);
    const engine::Vec2 caught = tile->position();
    audio.clear();
    ASSERT_LT(caught.y, 768) << "on the stage, where a child can reach it";
    ASSERT_GT(caught.y, p.home.y);
    tap(caught);
    EXPECT_EQ(calls(), played(p.sound));
    step();
    ASSERT_TRUE(lastBurst().has_value());
    EXPECT_EQ(*lastBurst(), caught) << "the burst shows where the tile was tapped";

    // Half a frame is taken off so that the check lands on the frame nearest 1.4 s, a tenth after
    // the tap at 1.3 s.
    runUntil(1.4 - kFrameTime / 2);
    expectScale(tile, 0.9f, 0.9f, "first pop at its deepest");
    EXPECT_LT(tile->position().y, caught.y) << "the fall goes on through the pop";

    // A second tap during the pop cuts the first sound and pops beside the first pop.
    audio.clear();
    // The tile has moved on since the first tap, so its present position is read again; the old
    // point could miss it.
    tap(tile->position());
    EXPECT_EQ(calls(), played(p.sound));
    // 1.8 s is late enough for the second pop to end and still before the landing at 2.0 s, so the
    // scale is checked while the tile falls.
    runUntil(1.8);
    expectScale(tile, 1, 1, "both pops over");
    runUntil(2.05);
    expectAt(tile, p.home, "landed");
    // Zero actions shortly after the landing shows that neither the fall nor either pop has left
    // anything running.
    EXPECT_EQ(tile->numberOfRunningActions(), 0u);
}

// Only the tile screens take part, because animals stop when tapped; AnimalInFlight covers those.
INSTANTIATE_TEST_SUITE_P(Learning, FallingTile,
                         ::testing::Values(Learning::Numbers, Learning::Alphabet), screenTag);

// ---- animals --------------------------------------------------------------------------------

struct FlightCase {
    Learning screen;
    int animal;
    // Seconds since the screen started. It must fall inside the animal's entry move and at a
    // moment when the animal is on the stage, which the test asserts before it taps.
    double tapAt;  // during its fly-in
};

// Both directions of flight are covered: animals 1 and 11 enter from x = 1200, animal 6 from x =
// -1200.
const FlightCase kFlight[] = {
    {Learning::AnimalSound, 1, 2.0},       // row 1 flies from 1.7 s to 2.7 s
    {Learning::AnimalSound, 11, 3.2},      // row 3, 2.9 s to 3.9 s, leading its row
    {Learning::AnimalInstrument, 6, 2.3},  // lower row, 2.0 s to 3.0 s
};

void PrintTo(const FlightCase& c, std::ostream* os) {
    *os << learningClass(c.screen) << " animal " << c.animal;
}

class AnimalInFlight : public LearningFixture, public ::testing::WithParamInterface<FlightCase> {};

// Unlike a tile's pop, an animal's bounce replaces what the animal was doing, be it the entry move
// or an earlier bounce.
TEST_P(AnimalInFlight, StopsWhereItIsCaughtAndBouncesAfreshOnEachTap) {
    const FlightCase& c = GetParam();
    open(c.screen);
    engine::Sprite* animal = item(c.animal);
    const ItemPlan p = plan(c.screen, c.animal);

    runUntil(c.tapAt);
    // Read before the tap, because this is the point where the animal has to stay for the rest of
    // the test.
    const engine::Vec2 caught = animal->position();
    audio.clear();
    // A clear distance from home is needed, or staying where it was caught could not be told from
    // landing.
    ASSERT_GT(std::abs(caught.x - p.home.x), 20) << "still on its way";
    ASSERT_GT(caught.x, 0);
    ASSERT_LT(caught.x, 1024);
    tap(caught);
    EXPECT_EQ(calls(), played(p.sound));
    runUntil(c.tapAt + 0.1 - kFrameTime / 2);
    expectScale(animal, 0.9f, 0.9f, "bounce at its deepest");
    // The latest of these flights would end at 3.9 s. A move that survived the tap would have
    // carried the animal home by now.
    runUntil(5.0);
    expectAt(animal, caught, "stays where it was caught");
    expectScale(animal, 1, 1, "bounce over");

    // Two quick taps: the second drops the first bounce where it is and starts its own, whose
    // deepest point comes a tenth after the second tap.
    tap(caught);
    runUntil(5.05);
    audio.clear();
    tap(caught);
    EXPECT_EQ(calls(), played(p.sound));
    // The second tap came at 5.05 s, so its bounce is deepest at 5.15 s; the first one, had it
    // gone on, would have been deepest at 5.10 s.
    runUntil(5.15 - kFrameTime / 2);
    expectScale(animal, 0.9f, 0.9f, "second bounce at its deepest");
    runUntil(5.4);
    expectScale(animal, 1, 1, "second bounce over");
    expectAt(animal, caught, "still where it was caught");
}

// The animal number is part of the name because AnimalSound appears twice in the table and test
// names must differ.
INSTANTIATE_TEST_SUITE_P(Learning, AnimalInFlight, ::testing::ValuesIn(kFlight),
                         [](const ::testing::TestParamInfo<FlightCase>& info) {
                             return std::string(learningClass(info.param.screen)) + "Animal" +
                                    std::to_string(info.param.animal);
                         });

// Highlight times: animal 1 30.41 s, 2 12.04 s, 3 30.38 s; the reorder comes 0.3 s after.
TEST_F(AnimalInstrumentViewTest,
       OverlayRestartsForANewAnimalWhileTheFirstReorderTimerStaysInForce) {
    // Opening by type does not set opened_, so item() would still look for pictures of the Numbers
    // screen. The animals are reached through the view itself.
    auto* s = open<AnimalInstrumentView>();
    engine::Sprite* overlay = s->overlay;
    auto z = [s](int j) { return s->animals[j]->localZOrder(); };
    // A raised animal has z-order 21, the rest 1. Passing 0 matches no animal and so demands that
    // all nine are down.
    auto onlyRaised = [&](int raised, const char* when) {
        for (int j = 1; j <= 9; ++j)
            EXPECT_EQ(z(j), j == raised ? 21 : 1) << "animal " << j << ", " << when;
    };

    // Tap times plus highlight times give the schedule. Animal 2 tapped at 4.0 s would hide the
    // overlay at 4 + 12.04 = 16.04 s, with the reorder at 16.34 s.
    runUntil(4.0);
    audio.clear();
    tap(plan(Learning::AnimalInstrument, 2).home);
    EXPECT_EQ(calls(), played("Animal_2_song.mp3"));
    EXPECT_TRUE(overlay->isVisible());
    onlyRaised(2, "after the first tap");

    runUntil(10.0);
    audio.clear();
    tap(plan(Learning::AnimalInstrument, 1).home);
    EXPECT_EQ(calls(), played("Animal_1_song.mp3")) << "the first song is cut off";
    onlyRaised(1, "after the second tap");

    runUntil(16.04 + 0.05);  // past the first tap's highlight
    EXPECT_TRUE(overlay->isVisible()) << "the second tap restarted the overlay's time";
    onlyRaised(1, "before the first reorder");

    // The reorder set going by animal 2 puts every animal down, including animal 1, whose
    // highlight runs until 10 + 30.41 = 40.41 s.
    runUntil(16.34 + 0.05);  // past the first tap's reorder timer
    EXPECT_TRUE(overlay->isVisible());
    onlyRaised(0, "the first tap's reorder dropped animal 1 under the overlay");

    // The second tap made no timer of its own (the first was pending): a third animal raised
    // now stays raised past 10 + 30.41 + 0.3 s.
    runUntil(20.0);
    // No reorder is pending any more, so this tap starts one of its own: the overlay hides at 20 +
    // 30.38 = 50.38 s and the reorder follows at 50.68 s.
    tap(plan(Learning::AnimalInstrument, 3).home);
    onlyRaised(3, "after the third tap");
    runUntil(40.41 + 0.05);
    EXPECT_TRUE(overlay->isVisible()) << "the third tap restarted the overlay's time";
    runUntil(40.71 + 0.05);
    onlyRaised(3, "no reorder was left by the second tap");

    // Checks 0.05 s on either side of 50.38 s pin down the moment of hiding.
    runUntil(50.38 - 0.05);
    EXPECT_TRUE(overlay->isVisible());
    runUntil(50.38 + 0.05);
    EXPECT_FALSE(overlay->isVisible());
    onlyRaised(3, "the reorder comes 0.3 s after the overlay hides");
    runUntil(50.68 + 0.05);
    onlyRaised(0, "after the third tap's reorder");
}

TEST_F(AnimalSoundViewTest, RandomEffectWobblesOneAnimalButNothingCallsIt) {
    auto* s = open<AnimalSoundView>();
    runUntil(6.0);
    for (int j = 1; j <= 15; ++j) EXPECT_EQ(s->animals[j]->rotation(), 0) << "animal " << j;

    // The choice is random, so the test finds the animal by its running action. That works because
    // the entry moves ended well before 6 s and left the others idle.
    s->randomEffect();
    std::vector<int> turning;
    for (int j = 1; j <= 15; ++j) {
        if (s->animals[j]->numberOfRunningActions() > 0) turning.push_back(j);
    }
    ASSERT_EQ(turning.size(), 1u);
    engine::Sprite* a = s->animals[turning[0]];
    // The turn goes to 10 degrees at 0.5 s, to -10 at 1.0 s and back to 0 at 1.5 s.
    advance(0.5);
    EXPECT_NEAR(a->rotation(), 10, 1e-3);
    advance(0.5);
    EXPECT_NEAR(a->rotation(), -10, 1e-3);
    advance(0.5);
    EXPECT_NEAR(a->rotation(), 0, 1e-3);
    expectAt(a, plan(Learning::AnimalSound, turning[0]).home, "a wobble, not a move");
}

// ---- frame settings -------------------------------------------------------------------------

struct FrameCase {
    Learning screen;
    int routerCode;
    Calls stops;  // on the Back button and on a bar button, through the button sound
};

// Must stay above kFrameCases, which copies it while the globals of this file are initialised in
// order of definition.
const Calls kEffectsOnly{"effects_stop", "effect buttons.mp3"};

const FrameCase kFrameCases[] = {
    {Learning::Numbers, 7, kEffectsOnly},
    {Learning::Alphabet, 8, kEffectsOnly},
    {Learning::AnimalSound, 6, kEffectsOnly},
    {Learning::AnimalInstrument, 5, {"music_stop", "effects_stop", "effect buttons.mp3"}},
};

void PrintTo(const FrameCase& c, std::ostream* os) { *os << learningClass(c.screen); }

class LearningStops : public LearningFixture, public ::testing::WithParamInterface<FrameCase> {};

// The router code changes to 9 at the tap itself, while the loading screen is only checked 0.55 s
// later.
TEST_P(LearningStops, BackButtonStopsWhatTheScreenStopsAndLeavesForTheLevelScreen) {
    const FrameCase& c = GetParam();
    open(c.screen);
    setRouterCode(c.routerCode);
    tapOn(frame().backButton);
    EXPECT_EQ(callsThroughButtonSound(), c.stops);
    EXPECT_EQ(routerCode(), 9);
    advance(0.55);
    EXPECT_EQ(screenName(), "LoadingScreen");
}

TEST_P(LearningStops, OwnBarButtonStopsAndPopsButKeepsTheScreenAndTheItemBelowSilent) {
    const FrameCase& c = GetParam();
    engine::Layer* before = open(c.screen);
    engine::Sprite* own = frame().switcherButtons[static_cast<int>(c.screen)];
    // Puts an item right under the button, so a tap that fell through would add the item's sound
    // and break the exact comparison with c.stops.
    item(1)->setPosition(own->position());
    tapOn(own);
    EXPECT_EQ(calls(), c.stops);
    advance(0.6);
    EXPECT_FALSE(stage().inTransition());
    // Comparing the layer pointer shows that the screen was kept, not replaced by a fresh one of
    // the same class.
    EXPECT_EQ(stage().runningScene()->children().front().get(), before);
}

INSTANTIATE_TEST_SUITE_P(ActivityFrame, LearningStops, ::testing::ValuesIn(kFrameCases),
                         [](const ::testing::TestParamInfo<FrameCase>& info) {
                             return std::string(learningClass(info.param.screen));
                         });

struct SwitchCase {
    FrameCase from;
    int index;
};

// Pairs each screen with the three other buttons, giving 4 * 3 = 12 cases. A screen's own button
// is left out because LearningStops covers it.
std::vector<SwitchCase> switchCases() {
    std::vector<SwitchCase> out;
    for (const FrameCase& c : kFrameCases) {
        for (int i = 1; i <= 4; ++i) {
            if (i != static_cast<int>(c.screen)) out.push_back({c, i});
        }
    }
    return out;
}

void PrintTo(const SwitchCase& c, std::ostream* os) {
    *os << learningClass(c.from.screen) << " button " << c.index;
}

class LearningBar : public LearningFixture, public ::testing::WithParamInterface<SwitchCase> {};

// Here the tap reaches the item below as well, in contrast to the screen's own button. The item's
// sound joins the log, so the stops are compared only through the button sound and the item is
// counted separately.
TEST_P(LearningBar, LeadsStraightToTheSiblingKeepingWhichLevelAndPlaysTheItemBelow) {
    const SwitchCase& c = GetParam();
    open(c.from.screen);
    setRouterCode(c.from.routerCode);
    engine::Sprite* button = frame().switcherButtons[c.index];
    item(1)->setPosition(button->position());

    tapOn(button);
    EXPECT_EQ(callsThroughButtonSound(), c.from.stops);
    EXPECT_EQ(count("effect " + plan(c.from.screen, 1).sound), 1);
    advance(0.55);
    EXPECT_FALSE(stage().inTransition());
    // The sibling is already running after 0.55 s with no loading screen between, and the router
    // code is still the one set before the tap, where Back would have made it 9.
    EXPECT_EQ(screenName(), learningClass(static_cast<Learning>(c.index)));
    EXPECT_EQ(routerCode(), c.from.routerCode);
}

INSTANTIATE_TEST_SUITE_P(ActivityFrame, LearningBar, ::testing::ValuesIn(switchCases()),
                         [](const ::testing::TestParamInfo<SwitchCase>& info) {
                             // Both ends go into the name, as one screen starts three cases and
                             // one screen is the target of three.
                             return std::string(learningClass(info.param.from.screen)) + "To" +
                                    learningClass(static_cast<Learning>(info.param.index));
                         });

}  // namespace
