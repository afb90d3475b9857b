// The demo switches put the panel and the hints over the main screen, above everything on it.
#include "engine/core/stage.h"
#include "game/DemoComponents.h"
#include "game/Hint.h"
#include "game/setting_penal.h"
#include "game_fixture.h"

namespace {

// Both points are in the 1024 x 768 design space that start() sets up.
const engine::Vec2 kPlay{525, 195};
const engine::Vec2 kMoreApps{964, 708};

// There is no SetUp() here: each test calls start() with its own pair of switches before it looks
// for children.
class DemoComponents : public GameFixture {
  protected:
    // A stand-in for the main screen: a layer alone on a running scene.
    void start(bool settings, bool hints) {
        // addDemoComponents() is handed the layer alone, so the switches have to be in the
        // settings before it is called.
        appSettings().demoSettings = settings;
        appSettings().demoHints = hints;
        stage().setFrameSize({1024, 768});
        stage().setDesignResolutionSize(1024, 768, engine::ResolutionPolicy::ExactFit);
        auto scene = engine::Scene::create();
        // The raw pointer is taken before the scene is moved to the stage. The scene owns the
        // layer, so the pointer is good only while that scene lives.
        mainScreen = scene->addChild(engine::Layer::create());
        addDemoComponents(mainScreen);
        stage().runWithScene(std::move(scene));
    }
    template <class T>
    T* child() {
        // Looks at direct children only and returns the first of the type, or null, which the
        // tests use to show that a component was not added.
        for (const auto& c : mainScreen->children()) {
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        }
        return nullptr;
    }
    engine::Layer* mainScreen = nullptr;
};

TEST_F(DemoComponents, WithoutTheSwitchesNothingIsAdded) {
    start(false, false);
    EXPECT_TRUE(mainScreen->children().empty());
}

TEST_F(DemoComponents, SettingsSwitchAddsThePanelAboveEverything) {
    start(true, false);
    auto* panel = child<setting_penal>();
    ASSERT_NE(panel, nullptr);
    EXPECT_GE(panel->localZOrder(), 1000);
    EXPECT_EQ(child<Hint>(), nullptr);
}

TEST_F(DemoComponents, HintsSwitchRingsPlayAfterTwoAndSlidesTheHandToMoreAppsAfterFour) {
    start(false, true);
    auto* hint = child<Hint>();
    ASSERT_NE(hint, nullptr);
    EXPECT_GE(hint->localZOrder(), 1000);
    EXPECT_EQ(child<setting_penal>(), nullptr);

    runUntil(2);
    EXPECT_EQ(hint->ringSprite()->position(), kPlay);
    // At two seconds only the ring has been placed; the hand's own delay runs until four.
    EXPECT_NE(hint->handSprite()->position(), kPlay);
    runUntil(4);
    EXPECT_EQ(hint->handSprite()->position(), kPlay);
    runUntil(5);
    // One second into the slide the hand is halfway between the two points, at (744.5, 451.5).
    EXPECT_NEAR(hint->handSprite()->position().x, (kPlay.x + kMoreApps.x) / 2, 1e-2);
    EXPECT_NEAR(hint->handSprite()->position().y, (kPlay.y + kMoreApps.y) / 2, 1e-2);
}

TEST_F(DemoComponents, BothSwitchesKeepTheHandOverThePanel) {
    start(true, true);
    ASSERT_NE(child<setting_penal>(), nullptr);
    ASSERT_NE(child<Hint>(), nullptr);
    // The order matters as well as the height: both are at 1000 or more, and the higher one is
    // drawn on top.
    EXPECT_GT(child<Hint>()->localZOrder(), child<setting_penal>()->localZOrder());
}

}  // namespace
