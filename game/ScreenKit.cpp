/*
 * Provides the building blocks of a screen, all working on the current engine and keeping no state
 * of their own. A design place is multiplied by the factors from scaleFactors and ends up in
 * addSpriteAt, the one place where sprites are made. Listeners are tied to the screen node passed
 * in, and touch points converted by firstTouchIn can then be tested with hits.
 */
#include "game/ScreenKit.h"

#include "engine/core/actions.h"
#include "engine/core/engine.h"

namespace kit {

// A 2048 x 1536 window gives 2 for all three factors; on windows that are not 4:3, sx and sy
// differ and savg lies between them.
Scale scaleFactors() {
    const engine::Size win = engine::Engine::current().stage().winSize();
    Scale s;
    s.sx = win.width / 1024.0f;
    s.sy = win.height / 768.0f;
    s.savg = (s.sx + s.sy) / 2.0f;
    return s;
}

engine::Vec2 scaled(engine::Vec2 design, const Scale& s) {
    // With factors 1.25 and 0.9375, the design centre (512, 384) lands at (640, 360).
    return {design.x * s.sx, design.y * s.sy};
}

engine::Sprite* addSprite(engine::Node* parent, const std::string& file, engine::Vec2 design,
                          const Scale& s, int z) {
    return addSpriteAt(parent, file, scaled(design, s), s, z);
}

engine::Sprite* addSpriteAt(engine::Node* parent, const std::string& file, engine::Vec2 at,
                            const Scale& s, int z) {
    engine::Sprite* sprite = parent->addChild(engine::Sprite::create(file), z);
    sprite->setScale(s.sx, s.sy);
    // Not scaled here: addSprite has already done it, and direct callers pass window units.
    sprite->setPosition(at);
    return sprite;
}

void TouchOn() { engine::Engine::current().events().setEnabled(true); }
void TouchOff() { engine::Engine::current().events().setEnabled(false); }

void listenForKeys(engine::Node* screen, std::function<void(int)> onRelease) {
    auto listener = engine::KeyboardListener::create();
    listener->onKeyReleased = std::move(onRelease);
    engine::Engine::current().events().addListenerWithSceneGraphPriority(std::move(listener),
                                                                         screen);
}

void listenForTouches(engine::Node* screen, TouchHandlers h) {
    auto listener = engine::TouchAllAtOnceListener::create();
    listener->onTouchesBegan = h.began;
    listener->onTouchesMoved = h.moved;
    listener->onTouchesEnded = h.ended;
    // Without this, a touch the system cancels would never reach the screen as ended.
    if (h.cancelledAsEnded) listener->onTouchesCancelled = h.ended;
    engine::Engine::current().events().addListenerWithSceneGraphPriority(std::move(listener),
                                                                         screen);
}

engine::Vec2 firstTouchIn(const engine::Node* node, const std::vector<engine::Touch>& touches) {
    // Guards front(), which needs at least one touch.
    if (touches.empty()) return {};
    return node->convertTouchToNodeSpace(touches.front());
}

bool hits(const engine::Node* item, engine::Vec2 p) {
    // Empty array slots are null and count as missed.
    return item && item->boundingBox().contains(p);
}

void buttonPop(engine::Node* button, float sx, float sy) {
    using namespace engine;
    // The second step returns to exactly (sx, sy), so repeated taps do not let the size drift.
    button->runAction(Sequence::create(
        ScaleTo::create(0.1, static_cast<float>(0.9 * sx), static_cast<float>(0.9 * sy)),
        ScaleTo::create(0.1, sx, sy)));
}

void menuPress(engine::Node* button) {
    using namespace engine;
    // Unlike buttonPop, this ignores the window factors: both axes go to 0.8 and finish at 1.
    button->runAction(Sequence::create(ScaleTo::create(0.3, 0.8f), ScaleTo::create(0.3, 1.0f)));
}

void playClick() { engine::Engine::current().audio().playEffect("buttons.mp3"); }

}  // namespace kit
