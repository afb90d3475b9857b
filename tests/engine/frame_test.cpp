#include "engine/core/frame.h"

#include <gtest/gtest.h>

#include "engine/core/actions.h"
#include "engine_fixture.h"

using namespace engine;

namespace {

// Every backend and node here writes what it is doing into one list, so the test sees the
// phases of a step in the order they ran.
using Steps = std::vector<std::string>;

class LoggingPlatform final : public Platform {
  public:
    explicit LoggingPlatform(Steps& log) : log_(log) {}
    Size frameSize() const override { return {1024, 768}; }
    double now() const override { return 0; }
    void takeInput(Engine&) override { log_.push_back("input"); }
    bool quitRequested() const override { return quit_; }
    void requestQuit() override { quit_ = true; }
    bool openURL(const std::string&) override { return false; }

  private:
    Steps& log_;
    bool quit_ = false;
};

class LoggingRenderer final : public Renderer {
  public:
    explicit LoggingRenderer(Steps& log) : log_(log) {}
    void render(const DrawList&) override { log_.push_back("draw"); }

  private:
    Steps& log_;
};

// The scene a fade replaces: its end is the transition, its destruction the release.
class LeavingScene final : public Scene {
  public:
    explicit LeavingScene(Steps& log) : log_(log) {}
    ~LeavingScene() override { log_.push_back("release"); }
    void onExit() override {
        Scene::onExit();
        log_.push_back("transition");
    }

  private:
    Steps& log_;
};

class FrameStepTest : public ::testing::Test {
  protected:
    Steps log;
    LoggingPlatform platform{log};
    LoggingRenderer renderer{log};
    Engine eng{Backends{&renderer, nullptr, nullptr, nullptr, &platform, nullptr}};
};

}  // namespace

TEST_F(FrameStepTest, RunsInputTimersActionsTransitionDrawAndReleaseInThatOrder) {
    eng.stage().runWithScene(std::make_unique<LeavingScene>(log));
    stepFrame(eng);
    log.clear();

    // The replacement's timer and action are due on the first step of a one-frame fade, which
    // also ends the fade and so drops the old scene.
    auto next = Scene::create();
    Node* holder = next->addChild(Node::create());
    holder->scheduleOnce([this] { log.push_back("timer"); }, 0, "t");
    holder->runAction(CallFunc::create([this] { log.push_back("action"); }));
    eng.stage().replaceScene(std::move(next), static_cast<float>(kAnimationInterval));
    ASSERT_TRUE(stepFrame(eng));
    EXPECT_EQ(log, (Steps{"input", "timer", "action", "transition", "draw", "release"}));
}

TEST_F(FrameStepTest, AStoppedLoopOnlyTakesInputAndTheClockStandsStill) {
    eng.stage().runWithScene(Scene::create());
    stepFrame(eng);
    const long frame = eng.stage().frame();
    log.clear();
    eng.stage().stopAnimation();
    stepFrame(eng);
    stepFrame(eng);
    EXPECT_EQ(log, (Steps{"input", "input"}));
    EXPECT_EQ(eng.stage().frame(), frame);
}

TEST_F(FrameStepTest, TellsTheHostToStopOnceQuitIsAskedOrTheGameEnds) {
    eng.stage().runWithScene(Scene::create());
    EXPECT_TRUE(stepFrame(eng));
    platform.requestQuit();
    EXPECT_FALSE(stepFrame(eng));

    Steps other;
    LoggingPlatform fresh(other);
    Engine ended(Backends{nullptr, nullptr, nullptr, nullptr, &fresh, nullptr});
    ended.stage().runWithScene(Scene::create());
    ended.stage().end();
    EXPECT_FALSE(stepFrame(ended));
}

// The pacing both real-time hosts share: a frame or a few late keeps its place in the cadence,
// further behind starts afresh one interval from now.
TEST(NextStepDue, KeepsTheCadenceUntilFarBehindThenStartsAfresh) {
    const double i = kAnimationInterval;
    const struct {
        double now;
        double expected;
    } cases[] = {
        {1.0, 1.0},                         // on time
        {1.0 + 2 * i, 1.0},                 // two frames late: catches up
        {1.0 + kMaxFramesBehind * i, 1.0},  // at the limit: still catches up
        {1.0 + 10 * i, 1.0 + 11 * i},       // far behind: afresh
        {0.5, 1.0},                         // early: waits
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(nextStepDue(1.0, c.now, i), c.expected) << c.now;
}
