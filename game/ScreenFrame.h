// What every screen shares, written once: the static constructor and scene factory, the scale
// factors, listener wiring, switching all input on and off, the two kinds of press feedback and
// the leaving protocol through the loading screen.
#pragma once

#include <functional>
#include <memory>
#include <new>
#include <vector>

#include "engine/core/input.h"
#include "engine/core/node.h"
#include "engine/core/types.h"

namespace screen {

// Allocates without throwing and runs the screen's init(); empty when either fails.
template <class T>
std::unique_ptr<T> make() {
    std::unique_ptr<T> s(new (std::nothrow) T());
    if (!s || !s->init()) return nullptr;
    return s;
}

// A new scene holding a new screen as its only child; empty when the screen cannot be made.
template <class T>
std::unique_ptr<engine::Scene> sceneOf() {
    auto scene = engine::Scene::create();
    auto layer = T::create();
    if (!layer) return nullptr;
    scene->addChild(std::move(layer));
    return scene;
}

// sx = window width / 1024, sy = window height / 768, savg their mean (single precision).
struct Scale {
    float sx = 1, sy = 1, savg = 1;
};
Scale scaleFactors();

// Switch every touch and key listener of the game at once.
void TouchOn();
void TouchOff();

// Key-release listener on `screen` at scene-graph priority.
void listenForKeys(engine::Node* screen, std::function<void(int keyCode)> onRelease);
// All-at-once touch listener on `screen`; cancelled touches go to onEnded when asked.
struct TouchHandlers {
    std::function<void(const std::vector<engine::Touch>&)> began, moved, ended;
    bool cancelledAsEnded = true;
};
void listenForTouches(engine::Node* screen, TouchHandlers handlers);

// The first touch of an event, in `node`'s coordinates.
engine::Vec2 firstTouchIn(const engine::Node* node, const std::vector<engine::Touch>& touches);

// Activities' press feedback: 0.1 s to 0.9 of the base scale and 0.1 s back.
void buttonPop(engine::Node* button, float sx, float sy);
// Menus' press feedback: 0.3 s to a uniform 0.8 and 0.3 s back to 1.
void menuPress(engine::Node* button);

// Whether a tap at `p` (in the screen's coordinates) lands on `item`'s box; an item shrunk to
// nothing is never hit.
bool hits(const engine::Node* item, engine::Vec2 p);

// The delay between a menu tap and its action: long enough for the menu press to finish.
inline constexpr float kMenuDelay = 0.8f;
enum class ClickSound { Play, None };
// "buttons.mp3", once.
void playClick();
// A menu button that leads elsewhere: the click, input off, the menu press, and the action as a
// one-shot timer once the press is over. Input stays off until the action or a fade turns it on.
template <class T>
void menuTap(T* screen, engine::Node* button, void (T::*action)(),
             ClickSound sound = ClickSound::Play) {
    if (sound == ClickSound::Play) playClick();
    TouchOff();
    menuPress(button);
    screen->scheduleOnce(action, kMenuDelay);
}
// What the Back key does first on the screens that leave on it: silence the effects and drop
// every pending timer of the screen, so none fires after it has gone.
void stopForBack(engine::Node* screen);

// The fade every scene change uses, in seconds.
inline constexpr float kFade = 0.5f;
// Replace the running scene by a new loading screen inside the fade (whichLevel already set).
void showLoadingScreen();
// Set the router code, then showLoadingScreen().
void leaveTo(int routerCode);

}  // namespace screen
