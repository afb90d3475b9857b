/*
 * Follows the stage through scene changes and checks who hears input, what is drawn and which
 * scenes are still alive. Screens with touch and key listeners write what they hear into one
 * vector, and tests send events directly to the dispatcher between frame steps. A half-second fade
 * lasts 30 steps, so most fade tests stop just before or at its middle or end. Others cover the
 * design resolution, listener order, the keypad switch and stopping the loop.
 */
#include <gtest/gtest.h>

#include "engine/core/actions.h"
#include "engine/core/input.h"
#include "engine/core/sprite.h"
#include "engine_fixture.h"

using namespace engine;

namespace {

// A layer that reports what its listeners hear. Listeners are tied to this node by scene graph
// priority, so its scene and z-order govern whether and when they are called.
struct Screen : Layer {
    std::vector<std::string>* heard = nullptr;
    // Call this before any event arrives, since `heard` is null until then. The callbacks keep
    // `this` and the `who` pointer without copying the text, so the name has to outlive the
    // screen; the tests pass string literals.
    void listen(std::vector<std::string>* out, const char* who) {
        heard = out;
        auto touch = TouchAllAtOnceListener::create();
        touch->onTouchesBegan = [this, who](const std::vector<Touch>& t) {
            heard->push_back(std::string(who) + " began " + std::to_string(t.size()));
        };
        Engine::current().events().addListenerWithSceneGraphPriority(std::move(touch), this);
        auto keys = KeyboardListener::create();
        keys->onKeyReleased = [this, who](int code) {
            heard->push_back(std::string(who) + " key " + std::to_string(code));
        };
        Engine::current().events().addListenerWithSceneGraphPriority(std::move(keys), this);
    }
};

// The scene owns the screen. The optional `out` receives a plain pointer that is good until the
// scene is destroyed.
std::unique_ptr<Scene> sceneWith(std::vector<std::string>* heard, const char* who,
                                 Screen** out = nullptr) {
    auto scene = Scene::create();
    Screen* s = scene->addChild(std::make_unique<Screen>());
    s->listen(heard, who);
    if (out) *out = s;
    return scene;
}

}  // namespace

class StageTest : public EngineTest {
  protected:
    // Sends one new touch and one key release; false means the key went up. A listening screen
    // therefore adds two entries, the touch first.
    void tapAndKey() {
        eng->events().dispatchTouches(TouchPhase::Began, {Touch{0, {10, 10}}});
        eng->events().dispatchKey(kKeyBack, false);
    }
    std::vector<std::string> heard;
};

TEST_F(StageTest, DesignResolutionMakesTheWindowTheDesignSize) {
    auto e = std::make_unique<Engine>();
    e->stage().setFrameSize({1920, 1080});
    EXPECT_EQ(e->stage().winSize(), (Size{1920, 1080})) << "before: the device's frame";
    e->stage().setDesignResolutionSize(1024, 768, ResolutionPolicy::ExactFit);
    EXPECT_EQ(e->stage().winSize(), (Size{1024, 768}));
    EXPECT_EQ(e->stage().visibleSize(), (Size{1024, 768}));
    EXPECT_EQ(e->stage().visibleOrigin(), (Vec2{0, 0}));
    // Exact fit stretches each axis on its own: the view's bottom-right pixel is the design's
    // corner.
    const Vec2 p = e->stage().viewToDesign({1920, 1080}, {1920, 1080});
    EXPECT_FLOAT_EQ(p.x, 1024);
    EXPECT_FLOAT_EQ(p.y, 0);
}

TEST_F(StageTest, TheFadeTurnsInputOffAndDestroysTheOldSceneAtItsEnd) {
    stage().runWithScene(sceneWith(&heard, "old"));
    ticks(1);
    tapAndKey();
    EXPECT_EQ(heard, (std::vector<std::string>{"old began 1", "old key 6"}));

    heard.clear();
    stage().replaceScene(sceneWith(&heard, "new"), 0.5f);
    EXPECT_FALSE(eng->events().isEnabled());
    EXPECT_TRUE(stage().inTransition());
    // One step short of the end, so both scenes are still held and input is still off.
    ticks(29);
    tapAndKey();
    EXPECT_TRUE(heard.empty()) << "no input reaches either scene during the fade";
    EXPECT_EQ(stage().sceneCount(), 2u);
    ticks(1);
    EXPECT_TRUE(eng->events().isEnabled());
    EXPECT_EQ(stage().sceneCount(), 1u) << "the old scene is gone when the fade ends";
    tapAndKey();
    EXPECT_EQ(heard, (std::vector<std::string>{"new began 1", "new key 6"}));
    // The order matters too: input goes off before the new scene is traced, and comes on again
    // before the old one is reported destroyed.
    EXPECT_EQ(trace.names(),
              (std::vector<std::string>{"scene", "input", "scene", "input", "scene_destroyed"}));
}

// A screen built or entered mid-fade switches input on from its init(); the fade still holds it.
TEST_F(StageTest, InputSwitchedOnDuringAFadeWaitsForTheFadeToEnd) {
    stage().runWithScene(sceneWith(&heard, "old"));
    ticks(1);
    stage().replaceScene(sceneWith(&heard, "new"), 0.5f);
    ticks(10);
    // The request is remembered, not obeyed: isEnabled() stays false until step 30, and then input
    // comes on.
    eng->events().setEnabled(true);
    EXPECT_FALSE(eng->events().isEnabled());
    tapAndKey();
    EXPECT_TRUE(heard.empty()) << "input switched on mid-fade reached a scene";
    ticks(20);
    ASSERT_FALSE(stage().inTransition());
    EXPECT_TRUE(eng->events().isEnabled());
    tapAndKey();
    EXPECT_EQ(heard, (std::vector<std::string>{"new began 1", "new key 6"}));
}

TEST_F(StageTest, TheFadeDarkensTheOldSceneThenLightensTheNewOne) {
    writePicture("a.png", 4, 4);
    writePicture("b.png", 4, 4);
    auto first = Scene::create();
    first->addChild(Sprite::create("a.png"));
    stage().runWithScene(std::move(first));
    auto second = Scene::create();
    second->addChild(Sprite::create("b.png"));
    stage().replaceScene(std::move(second), 0.5f);
    ticks(1);
    EXPECT_EQ(stage().drawList().quads.at(0).image->file, "a.png");
    // The fade turns at step 15. A straight ramp to 255 would give a veil of 17 after step 1 and
    // 238 after step 14, so the limits of 40 and 220 leave some room.
    EXPECT_LT(stage().drawList().veil, 40);
    ticks(13);
    EXPECT_EQ(stage().drawList().quads.at(0).image->file, "a.png");
    EXPECT_GT(stage().drawList().veil, 220) << "nearly black before the middle";
    // Step 16 is just past the middle: the pictures have been exchanged while the veil is still
    // nearly opaque, which hides the switch.
    ticks(2);
    EXPECT_EQ(stage().drawList().quads.at(0).image->file, "b.png");
    EXPECT_GT(stage().drawList().veil, 220);
    ticks(14);
    EXPECT_EQ(stage().drawList().veil, 0);
    EXPECT_FALSE(stage().inTransition());
}

TEST_F(StageTest, TheOldSceneKeepsItsTimersAndActionsDuringTheFade) {
    Screen* old = nullptr;
    stage().runWithScene(sceneWith(&heard, "old", &old));
    old->runAction(MoveTo::create(1.0, {60, 0}));
    int fired = 0;
    old->scheduleOnce([&fired] { ++fired; }, 0.3f, "late");
    stage().replaceScene(Scene::create(), 0.5f);
    // 18 steps are 0.3 s, still inside the fade. The timer is due exactly now, and a move of 60
    // units a second has covered 18.
    ticks(18);
    EXPECT_EQ(fired, 1);
    EXPECT_NEAR(old->position().x, 18, 1e-3);
}

TEST_F(StageTest, AReplacementAskedForDuringAFadeFollowsIt) {
    stage().runWithScene(sceneWith(&heard, "a"));
    stage().replaceScene(sceneWith(&heard, "b"), 0.5f);
    ticks(10);
    // Asked for at step 10, this waits its turn: b's fade runs to step 30, and c's then takes
    // steps 31 to 60.
    stage().replaceScene(sceneWith(&heard, "c"), 0.5f);
    ticks(20);
    EXPECT_TRUE(stage().inTransition()) << "b's fade ended and c's began";
    ticks(30);
    EXPECT_FALSE(stage().inTransition());
    // Both a and b must be gone by now, not only the scene that c replaced.
    EXPECT_EQ(stage().sceneCount(), 1u);
    tapAndKey();
    EXPECT_EQ(heard.front(), "c began 1");
}

TEST_F(StageTest, InputSwitchedOffReachesNobodyUntilSwitchedOn) {
    stage().runWithScene(sceneWith(&heard, "s"));
    eng->events().setEnabled(false);
    tapAndKey();
    EXPECT_TRUE(heard.empty());
    eng->events().setEnabled(true);
    tapAndKey();
    // Two entries and not four: events sent while input was off are dropped, not kept for later.
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(StageTest, ListenersHearTopMostFirstAndOnlyInAShowingScene) {
    auto scene = Scene::create();
    Screen* low = scene->addChild(std::make_unique<Screen>(), 0);
    Screen* high = scene->addChild(std::make_unique<Screen>(), 100);
    high->listen(&heard, "high");
    low->listen(&heard, "low");
    // This scene is never run, but it stays alive to the end of the test, so its listeners exist
    // and must keep silent.
    auto hidden = Scene::create();
    hidden->addChild(std::make_unique<Screen>())->listen(&heard, "hidden");
    stage().runWithScene(std::move(scene));
    tapAndKey();
    // Events go out one at a time, so both screens hear the touch before either hears the key. The
    // upper one does not keep the touch from the lower one.
    EXPECT_EQ(heard,
              (std::vector<std::string>{"high began 1", "low began 1", "high key 6", "low key 6"}));
}

TEST_F(StageTest, StoppingTheLoopAndEndingAreTraced) {
    stage().runWithScene(Scene::create());
    stage().stopAnimation();
    EXPECT_FALSE(stage().isAnimating());
    stage().startAnimation();
    stage().end();
    EXPECT_TRUE(stage().hasEnded());
    EXPECT_TRUE(trace.has(R"("ev":"loop","running":false)"));
    EXPECT_TRUE(trace.has(R"("ev":"end")"));
}

TEST_F(StageTest, SwitchingTheKeypadOffLeavesTheLayersTouchesAlone) {
    // Overrides the layer's own key hook, which is separate from the listeners added by listen().
    // Its entries start with "keypad", so the two routes can be told apart.
    struct KeypadScreen : Screen {
        void onKeyReleased(int code) override {
            heard->push_back("keypad " + std::to_string(code));
        }
    };
    auto scene = Scene::create();
    auto* s = scene->addChild(std::make_unique<KeypadScreen>());
    s->listen(&heard, "screen");
    // Enabled and stepped once before being switched off, so there is a live keypad listener to
    // remove.
    s->setKeypadEnabled(true);
    stage().runWithScene(std::move(scene));
    ticks(1);
    s->setKeypadEnabled(false);
    tapAndKey();
    EXPECT_EQ(heard, (std::vector<std::string>{"screen began 1", "screen key 6"}))
        << "the layer's own listeners still hear; only the keypad's is gone";
}
