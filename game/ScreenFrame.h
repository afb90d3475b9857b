// What every screen shares, written once: construction, scale factors and sprite placing, input
// wiring and hit tests, press feedback, the menus' common start and leaving through the loading
// screen.
#pragma once

#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/core/input.h"
#include "engine/core/node.h"
#include "engine/core/sprite.h"
#include "engine/core/types.h"

class Particle;

// A printf-style asset name with one or two numbers, e.g. ("drum%d.mp3", 3) -> "drum3.mp3",
// ("MainScreen_Animal_%d_%d.png", 4, 2) -> "MainScreen_Animal_4_2.png"; "%c" takes a character
// code.
std::string numberedFile(const char* pattern, int a, int b = 0);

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

// A place in design units (1024 x 768) in screen units.
engine::Vec2 scaled(engine::Vec2 design, const Scale& s);

// A sprite of `file` added to `parent` at z-order `z`, scaled by (sx, sy) and placed at `design`
// (design units).
engine::Sprite* addSprite(engine::Node* parent, const std::string& file, engine::Vec2 design,
                          const Scale& s, int z = 0);
// The same placed at `at`, already in screen units: for places measured from the stage's edges
// or off the stage.
engine::Sprite* addSpriteAt(engine::Node* parent, const std::string& file, engine::Vec2 at,
                            const Scale& s, int z = 0);

// Every screen's particle layer lies over all its content.
inline constexpr int kParticleZ = 100;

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
// Began, moved and ended (cancelled as ended) to the screen's own onTouchesBegan, onTouchesMoved
// and onTouchesEnded.
template <class T>
void listenForOwnTouches(T* screen) {
    using Touches = std::vector<engine::Touch>;
    listenForTouches(screen, {[screen](const Touches& t) { screen->onTouchesBegan(t); },
                              [screen](const Touches& t) { screen->onTouchesMoved(t); },
                              [screen](const Touches& t) { screen->onTouchesEnded(t); }});
}

// The first touch of an event, in `node`'s coordinates.
engine::Vec2 firstTouchIn(const engine::Node* node, const std::vector<engine::Touch>& touches);

// Activities' press feedback: 0.1 s to 0.9 of the base scale and 0.1 s back.
void buttonPop(engine::Node* button, float sx, float sy);
// Menus' press feedback: 0.3 s to a uniform 0.8 and 0.3 s back to 1.
void menuPress(engine::Node* button);

// Whether a tap at `p` (in the screen's coordinates) lands on `item`'s box; an item shrunk to
// nothing is never hit.
bool hits(const engine::Node* item, engine::Vec2 p);
// The first of items[1..count] (lowest number) whose box holds p, 0 when none.
template <class T>
int hitAt(T* const* items, int count, engine::Vec2 p) {
    for (int n = 1; n <= count; ++n) {
        if (hits(items[n], p)) return n;
    }
    return 0;
}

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

// What the two menus (title and level selection) make first, in this order: the Back-key listener
// (to the screen's onKeyReleased), the scale factors, the particle layer, the full-screen
// background at z-order 0 and the drifting dust over it.
struct MenuStart {
    Scale scale;
    Particle* particles = nullptr;
    engine::Sprite* background = nullptr;
};
MenuStart startMenu(engine::Layer* screen, const std::string& background);
// A menu's burst where an item leading elsewhere was tapped: 0.5 s of sparkles at z-order 0.
void selectionBurst(engine::Node* screen, engine::Vec2 at);

// The fade every scene change uses, in seconds.
inline constexpr float kFade = 0.5f;
// Replace the running scene by a new loading screen inside the fade (whichLevel already set).
void showLoadingScreen();
// Set the router code, then showLoadingScreen().
void leaveTo(int routerCode);

}  // namespace screen
