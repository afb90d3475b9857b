// The activity frame as the four instrument screens configure it: what each stops on its Back
// button and bar buttons, the direct switch among siblings, the Back key, the curtain.
#include <ostream>
#include <string>
#include <vector>

#include "activity_fixture.h"
#include "game/GameState.h"

namespace {

using Calls = std::vector<std::string>;

// Drives the frame of the four instrument screens with taps, the Back key and the manual clock,
// then checks audio calls, router code, scales and the running screen. One table feeds most of it:
// InstrumentStops runs every row against that screen's Back button, bar and curtain, while
// InstrumentBar pairs every row with its three siblings. A test opens the screen first, because
// the sprites it taps belong to that screen, and sets the router code afterwards when it wants to
// see the code kept or replaced by 9. ActivityFrameTest uses the piano to compare the two ways
// back.
struct StopCase {
    const char* tag;
    Instrument screen;
    // Place of the screen's own button on the bar, from 1 to 4. The sibling tests cast such an
    // index straight to Instrument, so bar order and enum values have to agree.
    int ownIndex;
    // Set before the tap to see whether it survives. It does not follow bar order: Xylophone is
    // button 2 with code 3, Band is button 3 with code 2.
    int routerCode;
    Calls onBackButton;  // the audio calls the Back button makes, through its button sound
    Calls onBarButton;
};

// These lists must stay above kStopCases: they are built at start-up in order of definition, and
// the table copies them.
const Calls kEffectsThenMusic{"effects_stop", "music_stop", "effect buttons.mp3"};
const Calls kEffectsOnly{"effects_stop", "effect buttons.mp3"};
const Calls kNothing{"effect buttons.mp3"};

// Xylophone is the row where the columns differ: its Back button stops nothing, its bar buttons
// stop the effects.
const StopCase kStopCases[] = {
    {"Piano", Instrument::Piano, 1, 1, kEffectsThenMusic, kEffectsThenMusic},
    {"Xylophone", Instrument::Xylophone, 2, 3, kNothing, kEffectsOnly},
    {"Band", Instrument::Band, 3, 2, kEffectsOnly, kEffectsOnly},
    {"Guitar", Instrument::Guitar, 4, 4, kEffectsThenMusic, kEffectsThenMusic},
};

// GoogleTest finds this by argument type and prints the tag in failure messages instead of the raw
// bytes of the struct.
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.tag; }

std::string caseName(const ::testing::TestParamInfo<StopCase>& info) { return info.param.tag; }

class InstrumentStops : public ActivityFixture, public ::testing::WithParamInterface<StopCase> {};

TEST_P(InstrumentStops, BackButtonStopsPerTablePopsAndLeavesForTheLevelScreen) {
    const StopCase& c = GetParam();
    open(c.screen);
    setRouterCode(c.routerCode);
    engine::Sprite* back = frame().backButton;

    tapOn(back);
    EXPECT_EQ(callsThroughButtonSound(), c.onBackButton);
    // No frame has run since the tap, so the code changes at once and not when the fade ends.
    EXPECT_EQ(routerCode(), 9);
    ASSERT_TRUE(stage().inTransition());
    advance(0.1);
    expectScale(back, 0.9f, 0.9f, "pop at its deepest");
    // 0.1 + 0.45 puts the clock 0.55 s after the tap, just past the half-second fade.
    advance(0.45);
    EXPECT_EQ(screenName(), "LoadingScreen");
}

TEST_P(InstrumentStops, OwnBarButtonStopsPerTableAndPopsButKeepsTheScreen) {
    const StopCase& c = GetParam();
    engine::Layer* before = open(c.screen);
    setRouterCode(c.routerCode);
    engine::Sprite* own = frame().switcherButtons[c.ownIndex];

    tapOn(own);
    EXPECT_EQ(calls(), c.onBarButton);
    advance(0.1);
    expectScale(own, 0.9f, 0.9f, "pop at its deepest");
    advance(0.5);
    expectScale(own, 1, 1, "pop over");
    EXPECT_FALSE(stage().inTransition());
    // Comparing the pointer shows that the very same layer is still up, not a fresh copy of the
    // same screen.
    EXPECT_EQ(stage().runningScene()->children().front().get(), before);
    EXPECT_EQ(routerCode(), c.routerCode);
}

TEST_P(InstrumentStops, OwnBarButtonEndsTheTouchEvenOverAnItem) {
    const StopCase& c = GetParam();
    open(c.screen);
    engine::Sprite* own = frame().switcherButtons[c.ownIndex];
    // With an item right under the button, an exact match of the calls below proves that the
    // item's sound was not played.
    firstItem(c.screen)->setPosition(own->position());

    tapOn(own);
    EXPECT_EQ(calls(), c.onBarButton);
}

TEST_P(InstrumentStops, SiblingBarButtonSwitchesAndTheTouchGoesOnToTheItemBelow) {
    const StopCase& c = GetParam();
    open(c.screen);
    setRouterCode(c.routerCode);
    // The next button on the bar, wrapping at the end: 1 gives 2, 3 gives 4, and 4 gives 4 % 4 + 1
    // = 1. It is never the screen's own.
    const int sibling = c.ownIndex % 4 + 1;
    engine::Sprite* button = frame().switcherButtons[sibling];
    firstItem(c.screen)->setPosition(button->position());

    tapOn(button);
    EXPECT_EQ(callsThroughButtonSound(), c.onBarButton);
    EXPECT_EQ(count(std::string("effect ") + firstItemSound(c.screen)), 1);
    advance(0.55);
    EXPECT_EQ(screenName(), screenClass(static_cast<Instrument>(sibling)));
    EXPECT_EQ(routerCode(), c.routerCode);
}

TEST_P(InstrumentStops, BackKeyStopsEffectsCancelsTimersAndKeepsTheMusic) {
    const StopCase& c = GetParam();
    open(c.screen);
    // Gives the Back key some music to leave alone; the log is cleared afterwards so that this
    // call does not count as one of the key's.
    eng->audio().playBackgroundMusic("song1lite.mp3", true);
    advance(0.05);
    audio.clear();

    key(5);  // not Back
    EXPECT_TRUE(calls().empty());
    EXPECT_FALSE(stage().inTransition());

    back();
    // Has to be an ASSERT, because front() on an empty vector is undefined.
    ASSERT_FALSE(calls().empty());
    EXPECT_EQ(calls().front(), "effects_stop");
    EXPECT_EQ(count("music_stop"), 0);
    EXPECT_EQ(count("effect buttons.mp3"), 0);
    EXPECT_EQ(routerCode(), 9);
    // The curtain sound was still pending: it must not sound during the fade or after it.
    runUntil(1.2);
    EXPECT_EQ(count("effect Curtain Open.mp3"), 0);
    EXPECT_EQ(screenName(), "LoadingScreen");
    EXPECT_TRUE(audio.musicPlaying());
}

TEST_P(InstrumentStops, CurtainOpensFromHalfASecondWithItsSound) {
    const StopCase& c = GetParam();
    open(c.screen);
    const FrameParts f = frame();
    ASSERT_NE(f.curtain[1], nullptr);
    ASSERT_NE(f.curtain[2], nullptr);
    EXPECT_EQ(f.curtain[1]->file(), "Curtain_1.png");
    EXPECT_EQ(f.curtain[2]->file(), "Curtain_2.png");
    EXPECT_EQ(f.curtain[1]->localZOrder(), 10);
    EXPECT_EQ(f.curtain[2]->localZOrder(), 10);
    EXPECT_EQ(f.particles->localZOrder(), 100);
    EXPECT_EQ(f.background->localZOrder(), 0);

    // runUntil stops at the first frame at or past the given time, so the target is set a little
    // early to keep that frame short of 0.5 s.
    runUntil(0.48);  // the last frame before 0.5 s
    EXPECT_FLOAT_EQ(f.curtain[1]->position().x, 262);
    EXPECT_FLOAT_EQ(f.curtain[2]->position().x, 768);
    EXPECT_EQ(count("effect Curtain Open.mp3"), 0);
    runUntil(0.5);
    EXPECT_EQ(calls(), Calls{"effect Curtain Open.mp3"});
    // Starting at 0.5 s and halfway at 2.0 s, the slide ends at 3.5 s, so the check at 4.0 s sees
    // the curtain at rest.
    runUntil(2.0);  // halfway through the slide
    EXPECT_NEAR(f.curtain[1]->position().x, 262 - 600, 0.5);
    EXPECT_NEAR(f.curtain[2]->position().x, 768 + 600, 0.5);
    runUntil(4.0);
    EXPECT_FLOAT_EQ(f.curtain[1]->position().x, 262 - 1200);
    EXPECT_FLOAT_EQ(f.curtain[2]->position().x, 768 + 1200);
    EXPECT_FLOAT_EQ(f.curtain[1]->position().y, 383);
    EXPECT_FLOAT_EQ(f.curtain[2]->position().y, 383);
}

TEST_P(InstrumentStops, ItemUnderTheClosedCurtainPlays) {
    const StopCase& c = GetParam();
    open(c.screen);
    // Well before 0.5 s, so the curtain has not started to move; the assertion then makes sure
    // that one half really covers the item.
    advance(0.1);
    ASSERT_TRUE(frame().curtain[1]->boundingBox().contains(firstItem(c.screen)->position()) ||
                frame().curtain[2]->boundingBox().contains(firstItem(c.screen)->position()));
    tapOn(firstItem(c.screen));
    EXPECT_EQ(count(std::string("effect ") + firstItemSound(c.screen)), 1);
}

INSTANTIATE_TEST_SUITE_P(ActivityFrame, InstrumentStops, ::testing::ValuesIn(kStopCases), caseName);

// Every instrument's bar leads to every sibling directly, without the loading screen, and the
// sibling's Back button still routes to the level screen.
struct SwitchCase {
    StopCase from;
    int index;
};

// Four rows with three siblings each give 12 cases. The screen's own index is left out because
// that button does not switch.
std::vector<SwitchCase> switchCases() {
    std::vector<SwitchCase> out;
    for (const StopCase& c : kStopCases) {
        for (int i = 1; i <= 4; ++i) {
            if (i != c.ownIndex) out.push_back({c, i});
        }
    }
    return out;
}

void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.from.tag << " button " << c.index; }

class InstrumentBar : public ActivityFixture, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(InstrumentBar, ReachesTheSiblingInAHalfSecondFadeKeepingWhichLevel) {
    const SwitchCase& c = GetParam();
    open(c.from.screen);
    setRouterCode(c.from.routerCode);

    tapOn(frame().switcherButtons[c.index]);
    EXPECT_EQ(calls(), c.from.onBarButton);
    // 0.45 s and then 0.55 s after the tap bracket the end of the half-second fade from both
    // sides.
    advance(0.45);
    EXPECT_TRUE(stage().inTransition());
    advance(0.1);
    EXPECT_FALSE(stage().inTransition());
    EXPECT_EQ(screenName(), screenClass(static_cast<Instrument>(c.index)));
    EXPECT_EQ(routerCode(), c.from.routerCode);

    tapOn(frame().backButton);
    EXPECT_EQ(routerCode(), 9);
}

INSTANTIATE_TEST_SUITE_P(ActivityFrame, InstrumentBar, ::testing::ValuesIn(switchCases()),
                         [](const ::testing::TestParamInfo<SwitchCase>& info) {
                             // Test names must be unique within the suite; each pairing of origin
                             // and target occurs once, so the joined name is too.
                             return std::string(info.param.from.tag) + "To" +
                                    screenClass(static_cast<Instrument>(info.param.index));
                         });

class ActivityFrameTest : public ActivityFixture {};

// The Back button leaves the screen's timers alone (they die with the screen after the fade);
// the Back key cancels them at once.
TEST_F(ActivityFrameTest, BackButtonLeavesAPendingKeyRestoreBackKeyCancelsIt) {
    PianoView* piano = open<PianoView>();
    engine::Sprite* key = piano->keys[4];
    tapOn(key);
    tapOn(piano->frame.backButton);
    // The restore is due 0.2 s after the key was struck, and the fade lasts half a second, so at
    // 0.25 s the key is back to normal on a screen that still exists.
    advance(0.25);
    EXPECT_EQ(key->file(), "PainioView_Key4.png") << "restored during the fade";

    // Lets the first fade finish. The first piano and its key are gone by then, so both pointers
    // are fetched anew.
    runUntil(1.0);
    piano = open<PianoView>();
    key = piano->keys[4];
    tapOn(key);
    back();
    // Past the 0.2 s restore but still inside the fade: a longer wait would read a key whose
    // screen has been destroyed.
    advance(0.3);
    EXPECT_EQ(key->file(), "PainioView_Key4_2.png") << "the restore never fires";
}

}  // namespace
