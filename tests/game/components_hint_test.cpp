// The hint overlay on a scene of its own: parking, the shows' delays and periods, hides that keep
// the scale, and shows that run beside one another.
#include "engine/core/stage.h"
#include "game/Hint.h"
#include "game/ScreenKit.h"
#include "game_fixture.h"

namespace {

// One step of the clock. The tests stop this much before a deadline and then advance by it, to pin
// an event to its exact frame.
constexpr double kFrame = engine::kAnimationInterval;
// Far outside the 1024 x 768 design area, so a parked picture is out of sight without being hidden
// or removed.
const engine::Vec2 kParked{100000, 100000};
const engine::Vec2 kA{200, 300};
const engine::Vec2 kB{600, 500};
// The ring's scale between pulses; a pulse swells it to 0.5 and back. It is a float because it is
// compared exactly with the sprite's float scale.
const float kRingRest = static_cast<float>(1.0 * 0.4);

// Straight-line interpolation: t = 0 gives `from` and t = 1 gives `to`. A quarter of the way from
// kA to kB is (300, 350).
engine::Vec2 between(engine::Vec2 from, engine::Vec2 to, float t) {
    return {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
}

// Every test starts with a fresh overlay as the running screen and drives it through its show and
// hide calls. The three pointers are borrowed from the overlay and its scene.
class HintOverlay : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        stage().setFrameSize({1024, 768});
        stage().setDesignResolutionSize(1024, 768, engine::ResolutionPolicy::ExactFit);
        kit::TouchOff();  // the layer must switch input back on
        stage().runWithScene(Hint::createScene());
        hint = screen<Hint>();
        // A fatal failure in SetUp() makes GoogleTest skip the test body, so no test runs with a
        // null overlay.
        ASSERT_NE(hint, nullptr);
        ring = hint->ringSprite();
        hand = hint->handSprite();
    }
    // For positions in the middle of a movement, where float rounding rules out exact equality.
    // Parked and freshly placed pictures are compared exactly instead.
    void expectAt(engine::Sprite* s, engine::Vec2 p) {
        EXPECT_NEAR(s->position().x, p.x, 1e-2);
        EXPECT_NEAR(s->position().y, p.y, 1e-2);
    }

    Hint* hint = nullptr;
    engine::Sprite* ring = nullptr;
    engine::Sprite* hand = nullptr;
};

TEST_F(HintOverlay, BothPicturesWaitParkedAndInputIsOn) {
    EXPECT_TRUE(eng->events().isEnabled());
    EXPECT_EQ(ring->position(), kParked);
    EXPECT_EQ(hand->position(), kParked);
    EXPECT_EQ(ring->scaleX(), kRingRest);
    EXPECT_EQ(ring->scaleY(), kRingRest);
    EXPECT_EQ(hand->scaleX(), 1.0f);
    EXPECT_EQ(hand->scaleY(), 1.0f);
    // With no show asked for, time alone must not move the ring.
    advance(10);
    EXPECT_EQ(ring->position(), kParked);
}

TEST_F(HintOverlay, RingWaitsItsDelayThenPulsesEverySixTenths) {
    hint->ShowRoundHint(1.5f, kA);
    runUntil(1.5 - kFrame);
    EXPECT_EQ(ring->position(), kParked);
    advance(kFrame);
    EXPECT_EQ(ring->position(), kA);
    // Pass n peaks 0.3 s into it and is back at rest at its end; look at the first and the tenth.
    for (int pass : {0, 9}) {
        SCOPED_TRACE(pass);
        // Passes follow each other without a gap: the tenth starts at 1.5 + 5.4 = 6.9 s and peaks
        // at 7.2 s. A late pass would reveal timing drift that the first cannot.
        const double t = 1.5 + 0.6 * pass;
        runUntil(t + 0.15);
        // Halfway up from 0.4 to 0.5.
        EXPECT_NEAR(ring->scaleX(), 0.45, 1e-4);
        runUntil(t + 0.3);
        EXPECT_FLOAT_EQ(ring->scaleX(), 0.5f);
        runUntil(t + 0.6);
        EXPECT_FLOAT_EQ(ring->scaleX(), kRingRest);
    }
    EXPECT_EQ(ring->position(), kA);
}

// How the hand moves in one pass of each of its shows; `at` seconds after a show of delay 0.
struct HandCase {
    // Becomes the end of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char* name;
    bool twoWay;
    double at;
    engine::Vec2 where;
};

class HintHandMotion : public HintOverlay, public ::testing::WithParamInterface<HandCase> {};

TEST_P(HintHandMotion, HandIsWhereThePassPutsIt) {
    const HandCase& c = GetParam();
    if (c.twoWay) {
        hint->TwoWayHint(0, kA, kB);
    } else {
        hint->OneWayHint(0, kA, kB);
    }
    advance(kFrame);
    // The way from a to b takes two seconds in both shows, so one frame covers kFrame / 2 of it.
    // This also shows that a delay of 0 starts the movement in the very first frame.
    expectAt(hand, between(kA, kB, static_cast<float>(kFrame / 2)));
    runUntil(c.at);
    expectAt(hand, c.where);
}

// A one-way pass lasts two seconds and then jumps back to a; a two-way pass lasts four, out and
// home. So 18.5 s is nine one-way passes plus 0.5 s, a quarter of the way, and 9 s is two two-way
// passes plus 1 s, halfway out.
INSTANTIATE_TEST_SUITE_P(
    , HintHandMotion,
    ::testing::Values(HandCase{"OneWayHalfway", false, 1, between(kA, kB, 0.5f)},
                      HandCase{"OneWayJumpsBackAtTwo", false, 2, kA},
                      HandCase{"OneWaySecondPassHalfway", false, 3, between(kA, kB, 0.5f)},
                      HandCase{"OneWayTenthPassQuarter", false, 18.5, between(kA, kB, 0.25f)},
                      HandCase{"TwoWayAtEndAfterTwo", true, 2, kB},
                      HandCase{"TwoWayHalfwayBack", true, 3, between(kB, kA, 0.5f)},
                      HandCase{"TwoWayHomeAfterFour", true, 4, kA},
                      HandCase{"TwoWayThirdPassOut", true, 9, between(kA, kB, 0.5f)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HintOverlay, PressPushesTheHandDownAndUpEverySecond) {
    hint->pressHint(0.5f, kB);
    runUntil(0.5);
    EXPECT_EQ(hand->position(), kB);
    // The press goes down to 0.9 in half a second and up again in the next. After the 0.5 s delay
    // the low points fall at 1.0, 2.0 and so on, which is why 5.0 s is another one.
    runUntil(1.0);
    EXPECT_EQ(hand->scaleX(), static_cast<float>(0.9 * 1.0));
    EXPECT_EQ(hand->scaleY(), static_cast<float>(0.9 * 1.0));
    runUntil(1.5);
    EXPECT_EQ(hand->scaleX(), 1.0f);
    runUntil(5.0);
    EXPECT_EQ(hand->scaleX(), static_cast<float>(0.9 * 1.0));
    EXPECT_EQ(hand->position(), kB);
}

TEST_F(HintOverlay, HideParksTheRingWithItsScaleAndTheNextPulseStartsFromThere) {
    hint->ShowRoundHint(0, kA);
    runUntil(0.15);
    // Kept as measured, because the checks after the hide want exactly this scale and not one near
    // it.
    const float stopped = ring->scaleX();
    EXPECT_NEAR(stopped, 0.45, 1e-4);
    hint->HideRoundHint();
    EXPECT_EQ(ring->position(), kParked);
    EXPECT_EQ(ring->numberOfRunningActions(), 0u);
    advance(1);
    EXPECT_EQ(ring->scaleX(), stopped);

    // runUntil() takes stage time, not a duration, so the second show needs its own starting
    // point.
    const double t = stage().time();
    hint->ShowRoundHint(0, kB);
    runUntil(t + 0.15);
    EXPECT_EQ(ring->position(), kB);
    // The new pulse climbs from the leftover 0.45 to the same peak of 0.5, so halfway up it is at
    // 0.475. From the rest scale it would be at 0.45.
    EXPECT_NEAR(ring->scaleX(), (stopped + 0.5) / 2, 1e-4);
}

TEST_F(HintOverlay, HideHandKeepsItsPressedScale) {
    hint->pressHint(0, kA);
    runUntil(0.25);
    const float stopped = hand->scaleX();
    // Half of the way down from 1 to 0.9.
    EXPECT_NEAR(stopped, 0.95, 1e-4);
    hint->HideHandHint();
    advance(1);
    EXPECT_EQ(hand->position(), kParked);
    EXPECT_EQ(hand->scaleX(), stopped);
    EXPECT_EQ(hand->scaleY(), stopped);
}

TEST_F(HintOverlay, ASecondShowRunsBesideTheFirstUntilAHide) {
    hint->ShowRoundHint(0, kA);
    hint->ShowRoundHint(1, kB);
    // A show that is still waiting out its delay already counts as a running action.
    EXPECT_EQ(ring->numberOfRunningActions(), 2u);
    runUntil(1 - kFrame);
    EXPECT_EQ(ring->position(), kA) << "the second show's delay leaves the ring where it is";
    runUntil(1);
    EXPECT_EQ(ring->position(), kB);
    EXPECT_EQ(ring->numberOfRunningActions(), 2u);
    // One hide stops both shows, not just the latest.
    hint->HideRoundHint();
    EXPECT_EQ(ring->numberOfRunningActions(), 0u);
    EXPECT_EQ(ring->position(), kParked);
}

TEST_F(HintOverlay, PressAfterASlideLeavesTheSlideRunning) {
    hint->OneWayHint(0, kA, kB);
    runUntil(0.5);
    hint->pressHint(0, kA);  // the press places the hand back at a, the slide carries on from there
    runUntil(1.0);
    // The slide and the press are separate actions on one sprite. The press is half a second old
    // here, at its lowest scale, while the slide keeps changing the position.
    EXPECT_EQ(hand->numberOfRunningActions(), 2u);
    EXPECT_EQ(hand->scaleX(), static_cast<float>(0.9 * 1.0));
    EXPECT_GT(hand->position().x, kA.x) << "still sliding";
    hint->HideHandHint();
    EXPECT_EQ(hand->numberOfRunningActions(), 0u);
}

TEST_F(HintOverlay, RingAndHandAreIndependent) {
    hint->ShowRoundHint(0, kA);
    hint->TwoWayHint(0, kA, kB);
    runUntil(1);
    hint->HideHandHint();
    runUntil(1.5);  // the third pulse's peak
    EXPECT_EQ(ring->position(), kA);
    // Hiding the hand at 1 s must not disturb the ring, whose third pulse began at 1.2 s.
    EXPECT_FLOAT_EQ(ring->scaleX(), 0.5f);
    EXPECT_EQ(hand->position(), kParked);
}

}  // namespace
