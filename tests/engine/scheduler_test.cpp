/*
 * Checks when timers fire, in what order, and what stops them. A Probe node schedules its own
 * methods and writes each call into a vector owned by the fixture, and the tests step frames and
 * compare that vector. Steps are 60 to the second, so delays translate into exact frame numbers.
 * The last two tests add scene changes, where timers and actions must wait for their scene or
 * vanish with it.
 */
#include <gtest/gtest.h>

#include "engine/core/actions.h"
#include "engine/core/node.h"
#include "engine_fixture.h"

namespace {

// Counts its callbacks in a place that outlives it, so a callback on a destroyed probe is seen.
struct Probe : engine::Node {
    explicit Probe(std::vector<std::string>* calls) : calls(calls) {}
    // Records the stage's frame as well, so a test can tell the exact step on which the timer
    // fired.
    void op() {
        calls->push_back("op@" + std::to_string(engine::Engine::current().stage().frame()));
    }
    void other() { calls->push_back("other"); }
    // Schedules from inside a running callback, so a timer is added while the scheduler is firing
    // others.
    void again() {
        calls->push_back("again");
        scheduleOnce(&Probe::op, 0);
    }
    std::vector<std::string>* calls;
};

class SchedulerTest : public EngineTest {
  protected:
    // The parent owns the probe; the returned pointer is valid as long as the parent keeps it.
    Probe* addProbe(engine::Node* parent) {
        return parent->addChild(std::make_unique<Probe>(&calls));
    }
    std::vector<std::string> calls;
};

}  // namespace

TEST_F(SchedulerTest, TimerFiresAtItsDueTimeAndNotBefore) {
    struct Case {
        float delay;
        long dueFrame;  // 60 frames a second
    };
    // 30.71 s is 1842.6 frames, so the timer waits for frame 1843. As a float, 0.1 is slightly
    // more than a tenth, and that excess must not push the timer from frame 6 to 7.
    for (const Case c :
         {Case{0.1f, 6}, Case{0.2f, 12}, Case{0.8f, 48}, Case{6.0f, 360}, Case{30.71f, 1843}}) {
        SCOPED_TRACE(c.delay);
        calls.clear();
        Probe* p = addProbe(runScene());
        // The cases share one stage, so the due frame is counted from here and not from zero.
        const long start = stage().frame();
        p->scheduleOnce(&Probe::op, c.delay);
        ticks(static_cast<int>(c.dueFrame - 1));
        EXPECT_TRUE(calls.empty()) << "fired early";
        ticks(1);
        EXPECT_EQ(calls, std::vector<std::string>{"op@" + std::to_string(start + c.dueFrame)});
        ticks(120);
        EXPECT_EQ(calls.size(), 1u) << "a one-shot timer fired twice";
    }
}

TEST_F(SchedulerTest, AskingAgainWhilePendingKeepsTheDueTime) {
    Probe* p = addProbe(runScene());
    p->scheduleOnce(&Probe::op, 0.2f);
    ticks(6);  // 0.1 s later
    p->scheduleOnce(&Probe::op, 0.2f);
    EXPECT_TRUE(p->isScheduled(&Probe::op));
    ticks(6);  // 0.2 s after the first request
    // Restarting the delay at the second request would give op@18.
    EXPECT_EQ(calls, std::vector<std::string>{"op@12"});
    ticks(30);
    EXPECT_EQ(calls.size(), 1u) << "the second request made a second timer";
}

TEST_F(SchedulerTest, TimersOfDifferentOperationsOrNodesAreIndependent) {
    engine::Scene* scene = runScene();
    Probe* a = addProbe(scene);
    Probe* b = addProbe(scene);
    a->scheduleOnce(&Probe::op, 0.1f);
    a->scheduleOnce(&Probe::other, 0.1f);
    b->scheduleOnce(&Probe::op, 0.1f);
    ticks(6);
    // All three are due on frame 6. The order is that of the requests, so a's two calls are not
    // drawn together by operation.
    EXPECT_EQ(calls, (std::vector<std::string>{"op@6", "other", "op@6"})) << "order of asking";
}

TEST_F(SchedulerTest, DelayZeroFiresOnTheNextFrameNeverTheSameOne) {
    Probe* p = addProbe(runScene());
    ticks(3);
    p->scheduleOnce(&Probe::again, 0);  // between frames 3 and 4
    ticks(1);
    EXPECT_EQ(calls, std::vector<std::string>{"again"});
    // `again` asked for op with delay 0 while timers were firing: it waits for the next frame.
    ticks(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"again", "op@5"}));
}

TEST_F(SchedulerTest, CancellingDropsEveryPendingTimerOfTheNodeOnly) {
    engine::Scene* scene = runScene();
    Probe* a = addProbe(scene);
    Probe* b = addProbe(scene);
    a->scheduleOnce(&Probe::op, 0.1f);
    a->scheduleOnce(&Probe::other, 0.5f);
    b->scheduleOnce(&Probe::other, 0.1f);
    ticks(1);
    a->unscheduleAllCallbacks();
    EXPECT_FALSE(a->isScheduled(&Probe::op));
    ticks(60);
    // One entry means b's timer at frame 6 survived while a's two were dropped; a's own `other`,
    // due at frame 30, would have added a second.
    EXPECT_EQ(calls, std::vector<std::string>{"other"});
}

TEST_F(SchedulerTest, TimersAndActionsOfAHiddenSceneWaitUntilItStartsToShow) {
    Probe* first = addProbe(runScene());
    (void)first;
    ticks(60);  // t = 1 s

    auto next = engine::Scene::create();
    Probe* p = addProbe(next.get());
    p->scheduleOnce(&Probe::op, 1.0f);
    p->runAction(engine::MoveTo::create(1.0, {100, 0}));
    ticks(120);  // the scene is built but not showing: nothing counts
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(p->position().x, 0);

    // Time for the new scene starts here, although its timer and action were set up 120 frames
    // earlier. The one-second timer is thus due at 180 + 60 = 240, and the move is half done at
    // frame 210.
    stage().replaceScene(std::move(next), 0.5f);  // at frame 180
    ticks(30);
    EXPECT_NEAR(p->position().x, 50, 1e-3) << "half way 0.5 s after the fade began";
    ticks(29);
    EXPECT_TRUE(calls.empty());
    ticks(1);
    EXPECT_EQ(calls, std::vector<std::string>{"op@240"});
    EXPECT_EQ(p->position().x, 100);
}

TEST_F(SchedulerTest, NoCallbackOfADestroyedNodeEverRuns) {
    Probe* old = addProbe(runScene());
    old->scheduleOnce(&Probe::op, 2.0f);
    // Both the timer and this sequence are due around frame 120, long after the fade has destroyed
    // the node at frame 36. The lambda holds a plain pointer, so it must be discarded with its
    // node.
    old->runAction(engine::Sequence::create(engine::DelayTime::create(2.0),
                                            engine::CallFunc::create([old] { old->other(); })));
    ticks(6);
    auto next = engine::Scene::create();
    stage().replaceScene(std::move(next), 0.5f);
    ticks(30);  // the fade is over and the old scene is gone
    EXPECT_EQ(stage().sceneCount(), 1u);
    // Runs well past frame 120, when either callback would have fired.
    ticks(300);
    EXPECT_TRUE(calls.empty());
    // Empty containers show that the entries were removed, not merely skipped.
    EXPECT_EQ(eng->scheduler().size(), 0u);
    EXPECT_EQ(eng->actions().size(), 0u);
}
