// The particle layer on its own scene: when each effect shows, where, and the rainbow.
#include "game/Particle.h"

#include "engine/core/actions.h"
#include "shell_fixture.h"

namespace {

// The second argument of showParticle() chooses the effect: false gives this burst, true gives the
// sparkle together with the rainbow and its sound.
constexpr const char* kBurst = "fruit.plist";
constexpr const char* kSparkle = "successSparkle_fullScreen.plist";

// Runs the layer without the game's own start-up, so its children are just the effects the test
// asked for and can be counted directly.
class ParticleLayer : public ShellFixture {
  protected:
    // A layer alone on the stage; without a design resolution the window is the device frame, so
    // the scale factors can differ from 1.
    Particle* show(engine::Size window = {1024, 768}) {
        // The frame size is set before the scene is made, so the layer sees this window from the
        // start.
        stage().setFrameSize(window);
        stage().runWithScene(Particle::createScene());
        Particle* p = screen<Particle>();
        // An ASSERT cannot be used here because it returns without a value, and this function
        // returns a pointer.
        EXPECT_TRUE(p);
        return p;
    }
    std::vector<engine::Sprite*> rainbows(Particle* p) {
        std::vector<engine::Sprite*> out;
        for (const auto& c : p->children()) {
            if (auto* s = dynamic_cast<engine::Sprite*>(c.get())) out.push_back(s);
        }
        return out;
    }
};

TEST_F(ParticleLayer, ABurstShowsOnTheNextFrameAtThePointWithoutSound) {
    Particle* p = show();
    // Even a delay of 0 goes through a timer, so the effect waits for the next step.
    p->showParticle({300, 200}, false, 0);
    EXPECT_TRUE(p->children().empty()) << "nothing shows inside the call";
    step();
    auto bursts = systems(p, kBurst);
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_EQ(bursts[0]->position(), (engine::Vec2{300, 200}));
    EXPECT_FLOAT_EQ(bursts[0]->duration(), 0.5f);
    EXPECT_EQ(bursts[0]->localZOrder(), 0);
    EXPECT_TRUE(effects().empty());
    EXPECT_TRUE(systems(p, kSparkle).empty());
}

// Each effect has one pending timer at most: a request while it is pending moves the effect to
// the new point and keeps the first due time.
struct TimerCase {
    const char* name;
    bool levelComplete;
    float firstDelay;
    double secondAt;  // seconds after the first request
    float secondDelay;
    double showsAt;  // seconds after the first request
};

class Timers : public ParticleLayer, public ::testing::WithParamInterface<TimerCase> {};

// The second request differs in both point and time, so the test can tell which part of it counts:
// its point is taken, its delay is not.
TEST_P(Timers, OneEffectAtTheLatestPointWhenTheFirstTimerFires) {
    const TimerCase c = GetParam();
    const char* file = c.levelComplete ? kSparkle : kBurst;
    Particle* p = show();
    const double t0 = now();
    p->showParticle({100, 100}, c.levelComplete, c.firstDelay);
    runUntil(t0 + c.secondAt);
    p->showParticle({700, 500}, c.levelComplete, c.secondDelay);

    // Skipped where no frame lies between the second request and the due time. In
    // burstTwiceInOneFrame the effect is due at one frame and secondAt is 0, so there is no
    // earlier moment to look at.
    if (c.showsAt > c.secondAt + kFrame) {
        runUntil(t0 + c.showsAt - kFrame);
        EXPECT_TRUE(systems(p, file).empty()) << "not before the first due time";
    }
    runUntil(t0 + c.showsAt + kFrame);
    auto shown = systems(p, file);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->position(), (engine::Vec2{700, 500}));
    // Waits well past any timer the second request could have started. For burstAgainWhilePending
    // that would fire at 0.5 + 1 = 1.5 s, and the check is at 1 + 1 + 3 = 5 s. Finished systems
    // stay on the layer, so an extra one would still be counted.
    runUntil(t0 + c.showsAt + c.secondDelay + 3);
    EXPECT_EQ(systems(p, file).size(), 1u) << "the second request made no timer of its own";
}

// In burstAgainWithAShorterDelay the second request at 0.5 s asks for no delay, yet the burst
// waits for the first timer at 2 s. In levelCompleteAgainWhilePending the due time stays 2 s and
// does not become 1 + 2 = 3 s.
INSTANTIATE_TEST_SUITE_P(
    Particle, Timers,
    ::testing::Values(TimerCase{"burstTwiceInOneFrame", false, 0, 0, 0, ShellFixture::kFrame},
                      TimerCase{"burstAgainWhilePending", false, 1, 0.5, 1, 1},
                      TimerCase{"burstAgainWithAShorterDelay", false, 2, 0.5, 0, 2},
                      TimerCase{"levelCompleteAgainWhilePending", true, 2, 1, 2, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Both effects share one stored point. The burst request moves it to 800, 600 while the sparkle is
// still waiting, so the sparkle appears there too, but at its own time of 2 s.
TEST_F(ParticleLayer, ThePositionIsReadWhenEachTimerFiresAndTheTwoTimersAreIndependent) {
    Particle* p = show();
    const double t0 = now();
    p->showParticle({100, 100}, true, 2);
    p->showParticle({800, 600}, false, 0);
    step();
    auto bursts = systems(p, kBurst);
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_EQ(bursts[0]->position(), (engine::Vec2{800, 600}));

    runUntil(t0 + 2 - kFrame);
    EXPECT_TRUE(systems(p, kSparkle).empty());
    runUntil(t0 + 2 + kFrame);
    auto sparkles = systems(p, kSparkle);
    ASSERT_EQ(sparkles.size(), 1u);
    EXPECT_EQ(sparkles[0]->position(), (engine::Vec2{800, 600}))
        << "the latest point, not the request's";
    EXPECT_FLOAT_EQ(sparkles[0]->duration(), 0.5f);
    EXPECT_EQ(systems(p, kBurst).size(), 1u);
}

// The expected factors are the window divided by the 1024 x 768 design size, each axis on its own:
// 1280 x 800 gives 1.25 across and about 1.04 down, so the rainbow may be stretched.
struct RainbowCase {
    const char* name;
    engine::Size window;
    float sx, sy;
};

class Rainbow : public ParticleLayer, public ::testing::WithParamInterface<RainbowCase> {};

TEST_P(Rainbow, PlaysInTheMiddleAt180OpacityOverTheSparkleWithItsSound) {
    const RainbowCase c = GetParam();
    Particle* p = show(c.window);
    // The point lies far from the middle, so a rainbow that followed the request would fail the
    // position check.
    p->showParticle({100, 650}, true, 0);
    step();
    // Taken after the step that shows the rainbow, so the picture times below count from its first
    // appearance.
    const double t0 = now();

    auto found = rainbows(p);
    ASSERT_EQ(found.size(), 1u);
    engine::Sprite* rainbow = found[0];
    // A fixed design point, not multiplied by the scale factors; the request's point plays no part.
    EXPECT_EQ(rainbow->position(), (engine::Vec2{512, 384}));
    EXPECT_FLOAT_EQ(rainbow->scaleX(), c.sx);
    EXPECT_FLOAT_EQ(rainbow->scaleY(), c.sy);
    EXPECT_EQ(rainbow->file(), "Rainbow1.png");
    EXPECT_EQ(rainbow->opacity(), 180);
    EXPECT_EQ(effects(), std::vector<std::string>{"success_particle_4.mp3"});

    // Drawn over the sparkle: same z-order, added after it.
    const auto& kids = p->children();
    // The size is asserted before the children are indexed; their order in the list is their
    // drawing order at equal z-order.
    ASSERT_EQ(kids.size(), 2u);
    EXPECT_EQ(dynamic_cast<engine::ParticleSystem*>(kids[0].get())->file(), kSparkle);
    EXPECT_EQ(kids[1].get(), rainbow);
    EXPECT_EQ(rainbow->localZOrder(), 0);

    // Fourteen pictures, 0.1 s each, at 180 throughout; then 0.2 s from 180 to 0.
    for (int k = 0; k < 14; ++k) {
        // Samples the middle of each 0.1 s picture, away from the changes. Rainbow1 is just the
        // sprite's starting picture: the animation begins with Rainbow2 at 0.05 s (k = 0) and
        // reaches Rainbow15 at 1.35 s (k = 13).
        runUntil(t0 + 0.1 * k + 0.05);
        EXPECT_EQ(rainbow->file(), "Rainbow" + std::to_string(k + 2) + ".png")
            << "at " << 0.1 * k + 0.05;
        EXPECT_EQ(rainbow->opacity(), 180);
    }
    // The pictures end at 14 x 0.1 = 1.4 s, so 1.5 s is halfway through the 0.2 s fade and the
    // opacity is about 90.
    runUntil(t0 + 1.5);
    EXPECT_EQ(rainbow->file(), "Rainbow15.png");
    EXPECT_NEAR(rainbow->opacity(), 90, 4);
    runUntil(t0 + 1.6 + kFrame);
    EXPECT_EQ(rainbow->opacity(), 0);
    EXPECT_EQ(rainbow->numberOfRunningActions(), 0u);
    EXPECT_EQ(p->children().size(), 2u) << "finished effects stay until the layer goes";
    EXPECT_EQ(count(effects(), "success_particle_4.mp3"), 1u);
}

// The window shapes cover no scaling, equal scaling and a different factor for each axis.
INSTANTIATE_TEST_SUITE_P(Particle, Rainbow,
                         ::testing::Values(RainbowCase{"design1024x768", {1024, 768}, 1, 1},
                                           RainbowCase{"double2048x1536", {2048, 1536}, 2, 2},
                                           RainbowCase{
                                               "wide1280x800", {1280, 800}, 1.25f, 800.0f / 768}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ParticleLayer, MakingTheLayerSwitchesInputOnAndListensToNothing) {
    stage().setFrameSize({1024, 768});
    // Input is switched off first, so finding it on afterwards proves that making the layer did
    // it.
    eng->events().setEnabled(false);
    // The count is taken before the layer exists; an equal count afterwards means that making it
    // registered no listener.
    const auto listeners = eng->events().listenerCount();
    auto layer = Particle::create();
    ASSERT_TRUE(layer);
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(eng->events().listenerCount(), listeners);
    EXPECT_EQ(layer->position(), (engine::Vec2{0, 0}));
    EXPECT_FLOAT_EQ(layer->scaleX(), 1);
}

}  // namespace
