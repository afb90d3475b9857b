#include "game/setting_penal.h"

#include <algorithm>

#include "engine/core/actions.h"
#include "engine/core/engine.h"
#include "game/GameState.h"
#include "game/HostCalls.h"
#include "game/NumberedFile.h"
#include "game/ScreenKit.h"

// Where a host puts the panel is its own business: the panel is placed from the host's bottom left
// and draws in the top left corner. The desktop player's demo adds it over the main screen at
// z-order 1000, above everything the main screen shows (DemoComponents.cpp).

namespace {

constexpr int kButtons = 5;
// A button's tag says whether it takes taps.
constexpr int kActive = 10;
constexpr int kInactive = 100;

constexpr const char* kClick = "button_click.mp3";

// What each tappable slot starts, and after how long (seconds); slot 1, the toggle, folds the row
// instead. Slot 5 is never hit-tested.
constexpr float kPageDelay[kButtons + 1] = {0, 0, 0.2f, 0.4f, 0.4f, 0};
constexpr float kBusySpell = 0.8f;   // no taps after a toggle, level or more-apps tap
constexpr float kStartSpell = 1.5f;  // no taps right after creation
constexpr double kPress = 0.3;       // each half of a button's press
constexpr double kSlide = 0.5;       // buttons 2 to 5 folding out or in
// The toggle turns to +720 degrees folding out and to -720 folding in: from +720 that is four
// turns back.
constexpr float kTurn = 720;

double now() { return engine::Engine::current().stage().time(); }

}  // namespace

std::unique_ptr<setting_penal> setting_penal::create() {
    return kit::make<setting_penal>("setting_penal");
}
std::unique_ptr<engine::Scene> setting_penal::createScene() { return kit::sceneOf(create()); }

bool setting_penal::init() {
    const kit::Scale s = kit::scaleFactors();
    sx = s.sx;
    sy = s.sy;
    savg = s.savg;
    buttonScale = 1.0f;

    for (int i = 1; i <= kButtons; ++i) {
        auto b = engine::Sprite::create(numberedFile("Setting_%d.png", i));
        b->setPosition(foldedIn());
        b->setScale(sx * buttonScale, sy * buttonScale);
        b->setTag(kInactive);
        buttons[i] = addChild(std::move(b), kButtons - i);
    }
    buttons[1]->setTag(kActive);
    buttons[5]->setScale(0);

    busy = true;
    scheduleOnce(&setting_penal::Touch_true, kStartSpell);
    busyUntil = now() + kStartSpell;

    // Only a began touch does anything; the panel never stops the host's own listener from hearing
    // the same tap.
    auto ignore = [](const std::vector<engine::Touch>&) {};
    kit::listenForTouches(
        this, {[this](const std::vector<engine::Touch>& t) { onTouchesBegan(t); }, ignore, ignore,
               /*cancelledAsEnded=*/true});
    return true;
}

engine::Vec2 setting_penal::foldedIn() const {
    // Folded in, the small-screen offset comes off after the scaling; folded out, before it.
    return {60 * sx - static_cast<float>(gameState().i5_Width), 630 * sy};
}

engine::Vec2 setting_penal::foldedOut(int slot) const {
    return {sx * static_cast<float>(60 + 90 * (slot - 1) - gameState().i5_Width), 630 * sy};
}

void setting_penal::Setting_btn_effect_Open() {
    for (int i = 2; i <= kButtons; ++i) {
        buttons[i]->runAction(engine::MoveTo::create(kSlide, foldedOut(i)));
        buttons[i]->setTag(kActive);
    }
}

void setting_penal::Setting_btn_effect_Close() {
    // Marked inactive at once, while they still slide back under the toggle.
    for (int i = 2; i <= kButtons; ++i) {
        buttons[i]->runAction(engine::MoveTo::create(kSlide, foldedIn()));
        buttons[i]->setTag(kInactive);
    }
}

void setting_penal::Touch_true() { busy = false; }

void setting_penal::Home_page() {
    engine::Engine::current().audio().stopAllEffects();
    stopAllActions();  // the panel's own, not its buttons'
    stopTimersKeepingBusySpell();
}

void setting_penal::Level_page() { Home_page(); }

void setting_penal::more_app() { openStorePage(); }

void setting_penal::level_btn_effect() {
    using namespace engine;
    const double k = buttonScale;
    buttons[3]->runAction(RepeatForever::create(
        Sequence::create(ScaleTo::create(kPress, static_cast<float>(savg * (k - 0.05))),
                         ScaleTo::create(kPress, savg * buttonScale))));
}

void setting_penal::video_effect() {}

void setting_penal::onKeyReleased(int keyCode) {
    if (keyCode != engine::kKeyBack) return;
    engine::Engine::current().audio().stopAllEffects();
    stopTimersKeepingBusySpell();
}

void setting_penal::makeBusy() {
    busy = true;
    if (!isScheduled(&setting_penal::Touch_true)) busyUntil = now() + kBusySpell;
    scheduleOnce(&setting_penal::Touch_true, kBusySpell);
}

// Home_page, Level_page and Back drop every pending timer of the panel. Dropping a pending
// Touch_true with them would leave the panel busy for good: after a tap on the level button the
// row would never answer again until a host made a new panel, which to a child looks frozen. So
// the busy spell survives the cancel and ends when it would have ended anyway (0.8 s after the
// tap that started it); everything else pending is dropped.
void setting_penal::stopTimersKeepingBusySpell() {
    const bool spellPending = isScheduled(&setting_penal::Touch_true);
    unscheduleAllCallbacks();
    if (spellPending) {
        scheduleOnce(&setting_penal::Touch_true,
                     static_cast<float>(std::max(0.0, busyUntil - now())));
    }
}

std::unique_ptr<engine::Action> setting_penal::press() const {
    using namespace engine;
    // k - 0.05 in double, rounded to float only after the multiplication.
    const double k = buttonScale;
    return Sequence::create(ScaleTo::create(kPress, static_cast<float>(sx * (k - 0.05)),
                                            static_cast<float>(sy * (k - 0.05))),
                            ScaleTo::create(kPress, sx * buttonScale, sy * buttonScale));
}

void setting_penal::onTouchesBegan(const std::vector<engine::Touch>& touches) {
    using namespace engine;
    if (touches.empty() || busy) return;
    const Vec2 p = kit::firstTouchIn(this, touches);
    int hit = 0;
    for (int i = 1; i <= 4 && !hit; ++i) {
        if (buttons[i]->tag() == kActive && buttons[i]->boundingBox().contains(p)) hit = i;
    }
    if (!hit) return;

    Engine::current().audio().playEffect(kClick);
    Sprite* b = buttons[hit];
    const double k = buttonScale;
    switch (hit) {
        case 1: {
            open = !open;
            makeBusy();
            scheduleOnce(open ? &setting_penal::Setting_btn_effect_Open
                              : &setting_penal::Setting_btn_effect_Close,
                         0);
            b->runAction(Spawn::create(press(), RotateTo::create(kPress, open ? kTurn : -kTurn)));
            break;
        }
        case 2:
            // The home button leaves the panel free: a second tap within its 0.2 s counts again.
            scheduleOnce(&setting_penal::Home_page, kPageDelay[2]);
            b->runAction(press());
            break;
        case 3:
            makeBusy();
            b->setScale(savg * buttonScale);
            b->stopAllActions();
            scheduleOnce(&setting_penal::Level_page, kPageDelay[3]);
            b->runAction(press());
            break;
        case 4:
            makeBusy();
            scheduleOnce(&setting_penal::more_app, kPageDelay[4]);
            b->runAction(
                Sequence::create(ScaleTo::create(kPress, static_cast<float>(savg * (k - 0.05))),
                                 ScaleTo::create(kPress, savg * buttonScale)));
            break;
    }
}
