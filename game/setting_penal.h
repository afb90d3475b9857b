// The fold-out settings row for the top left corner: a toggle that spins and slides the home,
// level and more-apps buttons out to its right and back in. A host screen adds it over its
// content; no screen of the game does so (the desktop player's --demo-settings shows it over the
// main screen, see DemoComponents.h).
#pragma once

#include <memory>
#include <vector>

#include "engine/core/action.h"
#include "engine/core/input.h"
#include "engine/core/node.h"
#include "engine/core/sprite.h"

class setting_penal : public engine::Layer {
  public:
    static std::unique_ptr<setting_penal> create();
    static std::unique_ptr<engine::Scene> createScene();
    bool init();

    // Fold buttons 2 to 5 out to the right / back under the toggle (0.5 s slides).
    void Setting_btn_effect_Open();
    void Setting_btn_effect_Close();
    // Ends a busy spell: the panel takes taps again.
    void Touch_true();
    // Both only silence the panel and stop its timers; they lead nowhere.
    void Home_page();
    void Level_page();
    // The maker's store page, without switching input on first.
    void more_app();
    // A pulse forever on the level button; the panel never starts it.
    void level_btn_effect();
    // Kept for hosts that call it; it does nothing.
    void video_effect();
    // Back (key code 6) silences the panel and stops its timers. The panel listens for no keys
    // itself: this runs only when a host hands key releases to it.
    void onKeyReleased(int keyCode) override;

    bool isOpen() const { return open; }
    bool isBusy() const { return busy; }
    // Slots 1 (toggle), 2 (home), 3 (level), 4 (more apps), 5 (never seen).
    engine::Sprite* button(int slot) const {
        return slot >= 1 && slot <= 5 ? buttons[slot] : nullptr;
    }

  private:
    void onTouchesBegan(const std::vector<engine::Touch>& touches);
    void makeBusy();
    void stopTimersKeepingBusySpell();
    engine::Vec2 foldedIn() const;
    engine::Vec2 foldedOut(int slot) const;
    // The two-step press to (k - 0.05) of the scale factors and back.
    std::unique_ptr<engine::Action> press() const;

    float sx = 1, sy = 1, savg = 1;
    engine::Sprite* buttons[6] = {};  // 1..5
    bool open = false;
    bool busy = true;
    float buttonScale = 1.0f;
    // Engine time at which the pending Touch_true is due (see stopTimersKeepingBusySpell).
    double busyUntil = 0;
};
