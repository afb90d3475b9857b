// What a screen builds itself from: construction and its scene, the scale factors and sprite
// placing, input switching and listeners, hit tests, and the two kinds of press feedback. Where a
// screen goes next is Navigation.h's business, not this file's.
#pragma once

#include <functional>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/input.h"
#include "engine/core/node.h"
#include "engine/core/sprite.h"
#include "engine/core/types.h"
#include "game/Routes.h"

struct GameState;

namespace kit {

// Allocates without throwing, names the layer and runs its init(args...); empty when either
// fails. The name is what scene dumps and the trace call it, given here rather than taken from the
// class, so renaming a class changes no trace.
template <class T, class... Args>
std::unique_ptr<T> make(const char* name, Args&&... args) {
    std::unique_ptr<T> s(new (std::nothrow) T());
    if (!s) return nullptr;
    s->setName(name);
    if (!s->init(std::forward<Args>(args)...)) return nullptr;
    return s;
}

// A screen made from its row of the list of screens, named by it.
template <class T>
std::unique_ptr<T> makeScreen(const ScreenEntry& row, GameState& state) {
    return make<T>(row.name, row, state);
}

// A new scene holding `layer` as its only child; empty when the layer could not be made.
template <class T>
std::unique_ptr<engine::Scene> sceneOf(std::unique_ptr<T> layer) {
    if (!layer) return nullptr;
    auto scene = engine::Scene::create();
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

// Activities' press feedback: 0.1 s to 0.9 of the base scale and 0.1 s back.
void buttonPop(engine::Node* button, float sx, float sy);
// Menus' press feedback: 0.3 s to a uniform 0.8 and 0.3 s back to 1.
void menuPress(engine::Node* button);
// "buttons.mp3", once.
void playClick();

}  // namespace kit
