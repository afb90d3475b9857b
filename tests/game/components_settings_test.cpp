// The settings panel on a scene of its own: its opening busy spell, folding out and in, the
// buttons' timers, the store page and the small-screen offset.
#include <algorithm>

#include "engine/core/stage.h"
#include "game/ScreenKit.h"
#include "game/setting_penal.h"
#include "game_fixture.h"

namespace {

constexpr double kFrame = engine::kAnimationInterval;
constexpr float kRowY = 630;
// Folded-out centres of slots 1..5 before the small-screen offset.
constexpr float kOutX[6] = {0, 60, 150, 240, 330, 420};

class SettingsPanel : public GameFixture {
  protected:
    // The panel as the only screen of a running scene, on a 1024 x 768 window.
    void start() {
        stage().setFrameSize({1024, 768});
        stage().setDesignResolutionSize(1024, 768, engine::ResolutionPolicy::ExactFit);
        stage().runWithScene(setting_penal::createScene());
        panel = screen<setting_penal>();
        ASSERT_NE(panel, nullptr);
    }
    // Past the opening spell, so that taps count.
    void startAndWake() {
        start();
        runUntil(1.5);
        ASSERT_FALSE(panel->isBusy());
    }
    void tapSlot(int slot) { tap(kOutX[slot] - static_cast<float>(gameState().i5_Width), kRowY); }
    // Fold out and wait for the busy spell to end.
    void foldOut() {
        tapSlot(1);
        advance(0.8);
        ASSERT_TRUE(panel->isOpen());
        ASSERT_FALSE(panel->isBusy());
    }
    long clicks() const {
        auto e = effects();
        return std::count(e.begin(), e.end(), "button_click.mp3");
    }
    long stops() const {
        auto w = audio.whats();
        return std::count(w.begin(), w.end(), "effects_stop");
    }
    float x(int slot) const { return panel->button(slot)->position().x; }

    setting_penal* panel = nullptr;
};

TEST_F(SettingsPanel, TapsAreIgnoredForTheFirstOneAndAHalfSeconds) {
    start();
    EXPECT_TRUE(panel->isBusy());
    runUntil(1.5 - kFrame);
    tapSlot(1);
    EXPECT_EQ(clicks(), 0);
    EXPECT_FALSE(panel->isOpen());

    advance(kFrame);
    tapSlot(1);
    EXPECT_EQ(clicks(), 1);
    EXPECT_TRUE(panel->isOpen());
}

TEST_F(SettingsPanel, FoldingOutTurnsTheToggleTwoTurnsAndSlidesTheRowOut) {
    startAndWake();
    const double t0 = stage().time();
    tapSlot(1);
    EXPECT_EQ(clicks(), 1);
    EXPECT_TRUE(panel->isOpen());
    EXPECT_TRUE(panel->isBusy());
    // The fold itself is the next frame's timer.
    EXPECT_EQ(panel->button(2)->tag(), 100);
    advance(kFrame);
    for (int i = 2; i <= 5; ++i) EXPECT_EQ(panel->button(i)->tag(), 10) << "slot " << i;

    runUntil(t0 + 0.3);
    engine::Sprite* toggle = panel->button(1);
    EXPECT_FLOAT_EQ(toggle->rotation(), 720);
    EXPECT_EQ(toggle->scaleX(), static_cast<float>(1.0 * (1.0 - 0.05)));
    EXPECT_EQ(toggle->scaleY(), static_cast<float>(1.0 * (1.0 - 0.05)));
    runUntil(t0 + 0.5 + kFrame);  // the slide started a frame after the tap
    for (int i = 2; i <= 5; ++i) EXPECT_FLOAT_EQ(x(i), kOutX[i]) << "slot " << i;
    EXPECT_FLOAT_EQ(x(1), 60);
    runUntil(t0 + 0.6);
    EXPECT_EQ(toggle->scaleX(), 1.0f);

    // Still busy just before 0.8 s: neither the toggle nor the home button answers.
    runUntil(t0 + 0.8 - kFrame);
    tapSlot(1);
    tapSlot(2);
    EXPECT_EQ(clicks(), 1);
    EXPECT_TRUE(panel->isOpen());
    advance(kFrame);
    EXPECT_FALSE(panel->isBusy());
}

TEST_F(SettingsPanel, FoldingInTurnsBackAndDisarmsTheRowFromTheNextFrame) {
    startAndWake();
    foldOut();
    const double t0 = stage().time();
    tapSlot(1);
    EXPECT_EQ(clicks(), 2);
    EXPECT_FALSE(panel->isOpen());
    advance(kFrame);
    for (int i = 2; i <= 5; ++i) {
        EXPECT_EQ(panel->button(i)->tag(), 100) << "slot " << i;
        EXPECT_GT(x(i), 60) << "slot " << i << " is still sliding back";
    }
    runUntil(t0 + 0.3);
    EXPECT_FLOAT_EQ(panel->button(1)->rotation(), -720);
    runUntil(t0 + 0.5 + kFrame);
    for (int i = 2; i <= 5; ++i) EXPECT_FLOAT_EQ(x(i), 60) << "slot " << i;

    runUntil(t0 + 0.8 - kFrame);
    tapSlot(1);
    EXPECT_EQ(clicks(), 2) << "busy for 0.8 s";
    advance(kFrame);
    // Folded in, where home was is empty and the toggle answers again.
    tapSlot(2);
    EXPECT_EQ(clicks(), 2);
    tapSlot(1);
    EXPECT_EQ(clicks(), 3);
    EXPECT_TRUE(panel->isOpen());
}

TEST_F(SettingsPanel, MoreAppsOpensTheStorePageAfterFourTenthsAndLeavesInputAsItWas) {
    startAndWake();
    foldOut();
    const double t0 = stage().time();
    tapSlot(4);
    EXPECT_EQ(clicks(), 2);
    EXPECT_TRUE(panel->isBusy());
    // A host that switched input off keeps it off: the panel's store call does not switch it on.
    kit::TouchOff();

    runUntil(t0 + 0.3);
    EXPECT_EQ(panel->button(4)->scaleX(), static_cast<float>(1.0 * (1.0 - 0.05)));
    runUntil(t0 + 0.4 - kFrame);
    EXPECT_TRUE(platform.urls().empty());
    advance(kFrame);
    ASSERT_EQ(platform.urls().size(), 1u);
    EXPECT_EQ(platform.urls()[0], appSettings().storeUrl);
    EXPECT_FALSE(eng->events().isEnabled());
    kit::TouchOn();

    runUntil(t0 + 0.8 - kFrame);
    tapSlot(4);
    EXPECT_EQ(clicks(), 2);
    advance(kFrame);
    EXPECT_FALSE(panel->isBusy());
    tapSlot(4);
    EXPECT_EQ(clicks(), 3);
}

TEST_F(SettingsPanel, TheFifthButtonNeverReactsEvenFoldedOut) {
    startAndWake();
    foldOut();
    engine::Sprite* fifth = panel->button(5);
    EXPECT_EQ(fifth->tag(), 10);
    EXPECT_FLOAT_EQ(x(5), 420);
    EXPECT_EQ(fifth->scaleX(), 0.0f);
    tapSlot(5);
    advance(1);
    EXPECT_EQ(clicks(), 1);
    EXPECT_FALSE(panel->isBusy());
    EXPECT_TRUE(platform.urls().empty());
    EXPECT_EQ(stops(), 0);
}

TEST_F(SettingsPanel, HomeSilencesAfterAFifthAndNeverMakesThePanelBusy) {
    startAndWake();
    foldOut();
    const double t0 = stage().time();
    tapSlot(2);
    EXPECT_FALSE(panel->isBusy());
    advance(0.1);
    tapSlot(2);  // within the first tap's 0.2 s: handled again
    EXPECT_EQ(clicks(), 3);
    runUntil(t0 + 0.2 - kFrame);
    EXPECT_EQ(stops(), 0);
    advance(kFrame);
    EXPECT_EQ(stops(), 1) << "the second tap's timer was the pending one, not a new one";
    advance(0.5);
    EXPECT_EQ(stops(), 1);
}

// The panel's timers go when home or level runs; the busy spell that was running keeps its end, so
// the panel never freezes.
TEST_F(SettingsPanel, LevelEndsItsBusySpellAtEightTenthsAfterItsTap) {
    startAndWake();
    foldOut();
    const double t0 = stage().time();
    tapSlot(3);
    EXPECT_TRUE(panel->isBusy());
    runUntil(t0 + 0.4);
    EXPECT_EQ(stops(), 1);
    runUntil(t0 + 0.8 - kFrame);
    EXPECT_TRUE(panel->isBusy());
    advance(kFrame);
    EXPECT_FALSE(panel->isBusy());
    tapSlot(3);
    EXPECT_EQ(clicks(), 3);
}

TEST_F(SettingsPanel, HomeRunningDuringAFoldKeepsTheFoldsBusySpell) {
    startAndWake();
    foldOut();
    tapSlot(2);
    advance(0.1);
    const double fold = stage().time();
    tapSlot(1);  // home's 0.2 s timer is still pending
    EXPECT_FALSE(panel->isOpen());
    runUntil(fold + 0.8 - kFrame);
    EXPECT_TRUE(panel->isBusy());
    advance(kFrame);
    EXPECT_FALSE(panel->isBusy());
    tapSlot(1);
    EXPECT_TRUE(panel->isOpen());
}

TEST_F(SettingsPanel, TheLevelPulseRunsOnlyWhenAHostAsksForIt) {
    startAndWake();
    engine::Sprite* level = panel->button(3);
    EXPECT_EQ(level->numberOfRunningActions(), 0u);
    panel->level_btn_effect();
    advance(0.3);
    EXPECT_EQ(level->scaleX(), static_cast<float>(1.0 * (1.0 - 0.05)));
    advance(0.3);
    EXPECT_EQ(level->scaleX(), 1.0f);
    advance(0.3);
    EXPECT_EQ(level->scaleX(), static_cast<float>(1.0 * (1.0 - 0.05)));
}

TEST_F(SettingsPanel, BackHandedOnByAHostSilencesButKeepsTheBusySpell) {
    startAndWake();
    tapSlot(1);
    panel->onKeyReleased(engine::kKeyBack);
    EXPECT_EQ(stops(), 1);
    advance(1);
    EXPECT_FALSE(panel->isBusy());
    EXPECT_EQ(panel->button(2)->tag(), 100) << "the pending fold went with the other timers";
    panel->onKeyReleased(engine::kKeyBack + 1);
    EXPECT_EQ(stops(), 1);
}

// The small screens' offset moves the whole row left, folded in and folded out.
class SettingsPanelOffset : public SettingsPanel, public ::testing::WithParamInterface<int> {};

TEST_P(SettingsPanelOffset, RowSitsAtItsPlaceAndAnswersThere) {
    gameState().i5_Width = GetParam();
    const float off = static_cast<float>(GetParam());
    start();
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(panel->button(i)->position(), (engine::Vec2{60 - off, kRowY}));
        EXPECT_EQ(panel->button(i)->localZOrder(), 5 - i);
        EXPECT_EQ(panel->button(i)->tag(), i == 1 ? 10 : 100);
    }
    runUntil(1.5);
    foldOut();
    for (int i = 2; i <= 5; ++i) EXPECT_FLOAT_EQ(x(i), kOutX[i] - off) << "slot " << i;
    tapSlot(4);
    advance(0.4);
    EXPECT_EQ(platform.urls().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(, SettingsPanelOffset, ::testing::Values(0, 60), [](const auto& info) {
    return info.param ? "SmallScreen" : "OtherScreens";
});

}  // namespace
