/*
 * Supplies the steps screens are built from and the way they leave. Design places pass through
 * scaled and addSpriteAt to become sprites in window units, and listeners are attached to the
 * screen they serve. startMenu combines these steps for a menu, and leaveTo records the
 * destination in whichLevel before the loading scene is made. Apart from that global, the
 * functions act on the current engine and keep no state.
 */
#include "game/ScreenFrame.h"

#include <cstdio>

#include "engine/core/actions.h"
#include "engine/core/engine.h"
#include "engine/core/particles.h"
#include "game/LoadingScreen.h"
#include "game/Particle.h"
#include "game/globals.h"

// Both numbers are always passed; printf formatting ignores b when the pattern uses only one.
// Names longer than 95 characters are cut.
std::string numberedFile(const char* pattern, int a, int b) {
    char buf[96];
    std::snprintf(buf, sizeof buf, pattern, a, b);
    return buf;
}

namespace screen {

// Each axis has its own factor, so 1024 x 768 art fills the window even if that stretches it. A
// 1280 x 720 window gives sx 1.25, sy 0.9375 and savg 1.09375.
Scale scaleFactors() {
    const engine::Size win = engine::Engine::current().stage().winSize();
    Scale s;
    s.sx = win.width / 1024.0f;
    s.sy = win.height / 768.0f;
    s.savg = (s.sx + s.sy) / 2.0f;
    return s;
}

engine::Vec2 scaled(engine::Vec2 design, const Scale& s) {
    return {design.x * s.sx, design.y * s.sy};
}

engine::Sprite* addSprite(engine::Node* parent, const std::string& file, engine::Vec2 design,
                          const Scale& s, int z) {
    return addSpriteAt(parent, file, scaled(design, s), s, z);
}

engine::Sprite* addSpriteAt(engine::Node* parent, const std::string& file, engine::Vec2 at,
                            const Scale& s, int z) {
    // The parent owns the sprite; the returned pointer only refers to it and must not be used
    // after the parent has let it go.
    engine::Sprite* sprite = parent->addChild(engine::Sprite::create(file), z);
    sprite->setScale(s.sx, s.sy);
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
    // ended serves two events here, which is why the handlers are copied and not moved.
    if (h.cancelledAsEnded) listener->onTouchesCancelled = h.ended;
    engine::Engine::current().events().addListenerWithSceneGraphPriority(std::move(listener),
                                                                         screen);
}

engine::Vec2 firstTouchIn(const engine::Node* node, const std::vector<engine::Touch>& touches) {
    // front() on an empty vector is undefined, so an event without touches gives a default point
    // instead.
    if (touches.empty()) return {};
    return node->convertTouchToNodeSpace(touches.front());
}

void buttonPop(engine::Node* button, float sx, float sy) {
    using namespace engine;
    // Both targets are absolute scales, so the caller must pass the button's resting scale: with
    // sx 1.25 the width goes to 1.125 and returns to 1.25.
    button->runAction(Sequence::create(
        ScaleTo::create(0.1, static_cast<float>(0.9 * sx), static_cast<float>(0.9 * sy)),
        ScaleTo::create(0.1, sx, sy)));
}

void menuPress(engine::Node* button) {
    using namespace engine;
    // Takes 0.6 s in all, which fits inside the 0.8 s of kMenuDelay.
    button->runAction(Sequence::create(ScaleTo::create(0.3, 0.8f), ScaleTo::create(0.3, 1.0f)));
}

bool hits(const engine::Node* item, engine::Vec2 p) {
    // The null test lets hitAt run over arrays with unfilled slots.
    return item && item->boundingBox().contains(p);
}

void playClick() { engine::Engine::current().audio().playEffect("buttons.mp3"); }

void stopForBack(engine::Node* screen) {
    engine::Engine::current().audio().stopAllEffects();
    // An action scheduled by menuTap is dropped here too.
    screen->unscheduleAllCallbacks();
}

MenuStart startMenu(engine::Layer* screen, const std::string& background) {
    MenuStart m;
    listenForKeys(screen, [screen](int keyCode) { screen->onKeyReleased(keyCode); });
    m.scale = scaleFactors();
    // Added before the background, yet drawn above it because of its z-order of 100.
    m.particles = screen->addChild(Particle::create(), kParticleZ);
    m.background = addSprite(screen, background, {512, 384}, m.scale);

    auto dust = engine::ParticleSystem::create("backDustyParticles.plist");
    // Already in window units; scaling it again would move the dust off the background's centre.
    dust->setPosition(m.background->position());
    screen->addChild(std::move(dust), 0);
    return m;
}

void selectionBurst(engine::Node* screen, engine::Vec2 at) {
    auto burst = engine::ParticleSystem::create("mapSelection.plist");
    // Used as given, so the caller passes window units, not design units.
    burst->setPosition(at);
    burst->setDuration(0.5f);
    screen->addChild(std::move(burst), 0);
}

void showLoadingScreen() {
    engine::Engine::current().stage().replaceScene(LoadingScreen::createScene(), kFade);
}

void leaveTo(int routerCode) {
    // Must precede the scene change, since the loading screen's destination is taken from
    // whichLevel.
    whichLevel = routerCode;
    showLoadingScreen();
}

}  // namespace screen
