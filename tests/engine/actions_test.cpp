/*
 * Checks the easing curves as plain functions, then runs actions on nodes of a live scene and
 * compares the nodes' state at known moments. The fixture tests attach actions, step frames with
 * ticks() or runUntil(), and read position, scale, opacity or the count of running actions. A
 * frame is a sixtieth of a second, so ticks(60) covers one second. Nothing moves between steps,
 * which lets a test look at the exact frame where one action ends and the next begins.
 */
#include "engine/core/actions.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/ease.h"
#include "engine/core/sprite.h"
#include "engine_fixture.h"

using namespace engine;

TEST(Ease, EveryCurveStartsAtZeroAndEndsExactlyAtOne) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; they also fix
        // the extra rate or period, so curves with different parameters share one table.
        double (*f)(double);
    };
    const Case cases[] = {
        {"power out rate 1", [](double t) { return ease::powerOut(t, 1); }},
        {"power out rate 3", [](double t) { return ease::powerOut(t, 3); }},
        {"back out", [](double t) { return ease::backOut(t); }},
        {"elastic out 0.3", [](double t) { return ease::elasticOut(t, 0.3); }},
    };
    for (const auto& c : cases) {
        // Compared without a tolerance: a curve that ended at 0.9999 would leave a node just short
        // of its target.
        EXPECT_EQ(c.f(0.0), 0.0) << c.name;
        EXPECT_EQ(c.f(1.0), 1.0) << c.name;
    }
    EXPECT_DOUBLE_EQ(ease::powerOut(0.5, 1), 0.5) << "rate 1 stays linear";
}

TEST(Ease, BackAndElasticOvershootAsTheStandardCurves) {
    double backPeak = 0, elasticPeak = 0;
    // 1001 samples, 0.001 apart with both ends included, are dense enough to find the peaks within
    // the margins below.
    for (int i = 0; i <= 1000; ++i) {
        const double t = i / 1000.0;
        backPeak = std::max(backPeak, ease::backOut(t));
        elasticPeak = std::max(elasticPeak, ease::elasticOut(t, 0.3));
    }
    EXPECT_NEAR(backPeak, 1.1, 0.005) << "the 1.70158 constant overshoots by 10%";
    EXPECT_GT(elasticPeak, 1.3);
    EXPECT_LT(elasticPeak, 1.45);
    EXPECT_NEAR(ease::elasticOut(0.5, 0.3), 1.0, 0.04) << "settled by half way";
}

class ActionsTest : public EngineTest {
  protected:
    // The first call starts the scene and later calls return the same node. Call it before
    // stage().runningScene(), which needs that scene.
    Node* node() {
        if (!node_) node_ = runScene()->addChild(Node::create());
        return node_;
    }
    Node* node_ = nullptr;
};

TEST_F(ActionsTest, MoveScaleRotateFadeReachTheirEndValuesExactly) {
    Node* n = node();
    n->setPosition(1200, 354);
    n->runAction(EaseBackOut::create(MoveTo::create(1.0, {139, 354})));
    // Added to the running scene, since another runScene() would start a second scene instead of
    // sharing n's.
    Node* m = stage().runningScene()->addChild(Node::create());
    m->runAction(Spawn::create(ScaleTo::create(0.3, 0.95f, 1.05f), RotateTo::create(0.3, -720),
                               FadeTo::create(0.3, 180)));
    // Half a second: the 0.3 s spawn on m is over, while the 1 s move on n is half way.
    ticks(30);
    // The move runs leftwards over 1061 units, so overshooting means a smaller x: at a peak of 1.1
    // it would be 1200 - 1061 * 1.1, about 33.
    EXPECT_LT(n->position().x, 139) << "back-out overshoots past the target half way";
    ticks(30);
    EXPECT_EQ(n->position(), (Vec2{139, 354}));
    EXPECT_EQ(m->scaleX(), 0.95f);
    EXPECT_EQ(m->scaleY(), 1.05f);
    EXPECT_EQ(m->rotation(), -720.0f) << "rotate-to turns the plain way: two full turns";
    EXPECT_EQ(m->opacity(), 180);
    EXPECT_EQ(n->numberOfRunningActions() + m->numberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, SequenceHandsLeftoverTimeOnSoFramesNeverDrift) {
    Node* n = node();
    // Five 0.35 s steps do not fall on frame boundaries; the total still ends at 1.75 s.
    n->runAction(Sequence::create(MoveTo::create(0.35, {1, 0}), MoveTo::create(0.35, {2, 0}),
                                  MoveTo::create(0.35, {3, 0}), MoveTo::create(0.35, {4, 0}),
                                  MoveTo::create(0.35, {5, 0})));
    runUntil(0.7);
    // Two moves are done and the third has had next to no time; the float tolerance absorbs a
    // clock that reads a hair off 0.7.
    EXPECT_FLOAT_EQ(n->position().x, 2.0f);
    // One frame short of the end the fifth move must still be running. If each handover lost a
    // little time, the check at 1.75 s would find the sequence unfinished.
    runUntil(1.75 - 1.0 / 60);
    EXPECT_LT(n->position().x, 5.0f);
    EXPECT_EQ(n->numberOfRunningActions(), 1u);
    runUntil(1.75);
    EXPECT_EQ(n->position().x, 5.0f);
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, SpawnEndsWithItsLongestAction) {
    Node* n = node();
    // Place comes after the spawn, so the jump to (7, 7) marks the moment the spawn ends. The
    // rotation is over at 0.5 s, but the 1 s scale holds the spawn open.
    n->runAction(
        Sequence::create(Spawn::create(ScaleTo::create(1.0, 1.0f), RotateBy::create(0.5, 360)),
                         Place::create({7, 7})));
    ticks(30);
    EXPECT_EQ(n->rotation(), 360);
    EXPECT_NE(n->position().x, 7);
    ticks(30);
    EXPECT_EQ(n->position(), (Vec2{7, 7}));
}

TEST_F(ActionsTest, RepeatRunsItsPassesAndForeverKeepsGoing) {
    Node* n = node();
    // A 4.1 s cycle like the loading dots: delay, pop up, delay, call.
    int calls = 0;
    n->setScale(0);
    n->runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(1.0), ScaleTo::create(0.1, 1.0f), DelayTime::create(3.0),
                         CallFunc::create([&calls] { ++calls; }))));
    Node* m = stage().runningScene()->addChild(Node::create());
    // rep is read at 5.0 s, while the repeat is still running; its three passes of 2 s end at 6.0
    // s.
    auto* rep = static_cast<Repeat*>(m->runAction(Repeat::create(
        Sequence::create(MoveTo::create(2.0, {10, 0}), MoveTo::create(0, {0, 0})), 3)));
    runUntil(1.1);
    EXPECT_EQ(n->scaleX(), 1.0f);
    runUntil(4.0);
    EXPECT_EQ(m->position().x, 0) << "the 0 s move jumps back at once";
    runUntil(4.1);
    EXPECT_EQ(calls, 1);
    // Two passes took 4 s, so the third is half way through its 2 s move from 0 to 10, at 5.
    runUntil(5.0);
    EXPECT_EQ(rep->passesDone(), 2);
    EXPECT_FLOAT_EQ(m->position().x, 5);
    // Twice the 4.1 s cycle, so the second call is due in this very frame.
    runUntil(8.2);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(m->numberOfRunningActions(), 0u) << "three passes and done";
    EXPECT_EQ(n->numberOfRunningActions(), 1u);
}

TEST_F(ActionsTest, RepeatingAnInstantActionCannotHang) {
    Node* n = node();
    int calls = 0;
    // The action takes no time, so a repeat that kept looping while the frame had time left would
    // never return.
    n->runAction(RepeatForever::create(CallFunc::create([&calls] { ++calls; })));
    ticks(3);
    EXPECT_EQ(calls, 3) << "one pass a frame";
}

TEST_F(ActionsTest, StoppingItsOwnNodesActionsFromACallbackIsSafe) {
    Node* n = node();
    // The callback runs from inside the sequence that it stops, so the list of actions changes
    // while it is being stepped.
    n->runAction(Sequence::create(DelayTime::create(0.1),
                                  CallFunc::create([n] { n->stopAllActions(); }),
                                  MoveTo::create(1.0, {50, 50})));
    n->runAction(MoveTo::create(1.0, {9, 9}));
    // Long enough for the second move to reach 9 had it not been stopped at 0.1 s.
    ticks(60);
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
    EXPECT_LT(n->position().x, 9);
}

TEST_F(ActionsTest, FrameAnimationEndsOnItsLastPicture) {
    // The widths run from 9 to 12, so a content width of 12 can only come from R4.png.
    for (int i = 1; i <= 4; ++i) writePicture("R" + std::to_string(i) + ".png", 8 + i, 8);
    Sprite* s = runScene()->addChild(Sprite::create("R1.png"));
    s->runAction(Sequence::create(Animate::create({"R2.png", "R3.png", "R4.png"}, 0.1),
                                  FadeOut::create(0.2)));
    EXPECT_EQ(s->file(), "R1.png") << "its own picture shows first";
    ticks(1);
    EXPECT_EQ(s->file(), "R2.png");
    // Each picture lasts 0.1 s, so 0.15 s falls inside the second one. All three take 0.3 s and
    // the fade 0.2 s, which ends the sequence at 0.5 s.
    runUntil(0.15);
    EXPECT_EQ(s->file(), "R3.png");
    runUntil(0.5);
    EXPECT_EQ(s->file(), "R4.png");
    EXPECT_EQ(s->contentSize().width, 12) << "the size follows the picture";
    EXPECT_EQ(s->opacity(), 0);
}
