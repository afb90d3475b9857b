#include "game/ScreenFrame.h"

#include "engine/core/actions.h"
#include "engine/core/engine.h"
#include "game/LoadingScreen.h"
#include "game/globals.h"

namespace screen {

Scale scaleFactors() {
    const engine::Size win = engine::Engine::current().stage().winSize();
    Scale s;
    s.sx = win.width / 1024.0f;
    s.sy = win.height / 768.0f;
    s.savg = (s.sx + s.sy) / 2.0f;
    return s;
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
    if (h.cancelledAsEnded) listener->onTouchesCancelled = h.ended;
    engine::Engine::current().events().addListenerWithSceneGraphPriority(std::move(listener),
                                                                         screen);
}

engine::Vec2 firstTouchIn(const engine::Node* node, const std::vector<engine::Touch>& touches) {
    if (touches.empty()) return {};
    return node->convertTouchToNodeSpace(touches.front());
}

void buttonPop(engine::Node* button, float sx, float sy) {
    using namespace engine;
    button->runAction(Sequence::create(
        ScaleTo::create(0.1, static_cast<float>(0.9 * sx), static_cast<float>(0.9 * sy)),
        ScaleTo::create(0.1, sx, sy)));
}

void menuPress(engine::Node* button) {
    using namespace engine;
    button->runAction(Sequence::create(ScaleTo::create(0.3, 0.8f), ScaleTo::create(0.3, 1.0f)));
}

bool hits(const engine::Node* item, engine::Vec2 p) {
    return item && item->boundingBox().contains(p);
}

void playClick() { engine::Engine::current().audio().playEffect("buttons.mp3"); }

void stopForBack(engine::Node* screen) {
    engine::Engine::current().audio().stopAllEffects();
    screen->unscheduleAllCallbacks();
}

void showLoadingScreen() {
    engine::Engine::current().stage().replaceScene(LoadingScreen::createScene(), kFade);
}

void leaveTo(int routerCode) {
    whichLevel = routerCode;
    showLoadingScreen();
}

}  // namespace screen
