#include "game/Navigation.h"

#include "engine/core/engine.h"
#include "game/GameState.h"

namespace navigation {

namespace {

// The list handed over at launch, kept in the engine context: a fresh engine starts without one.
struct HandedOver {
    ScreenTable screens;
};

const ScreenTable& screens() { return engine::Engine::current().context<HandedOver>().screens; }

std::unique_ptr<engine::Scene> make(const ScreenEntry* entry) {
    return entry ? entry->createScene() : nullptr;
}

}  // namespace

void useScreens(const ScreenTable& list) {
    // The table is only a span, so this copies a view: the rows must outlive its use.
    engine::Engine::current().context<HandedOver>().screens = list;
}

std::unique_ptr<engine::Scene> loadingScene() { return make(screens().loadingScreen()); }

std::unique_ptr<engine::Scene> sceneFor(RouterCode route) { return make(screens().find(route)); }

void showLoadingScreen() { engine::Engine::current().stage().replaceScene(loadingScene(), kFade); }

void leaveTo(RouterCode route) {
    gameState().whichLevel = route;
    showLoadingScreen();
}

void switchTo(SwitcherBar bar, int slot) {
    if (auto scene = make(screens().onBar(bar, slot)))
        engine::Engine::current().stage().replaceScene(std::move(scene), kFade);
}

void stopForBack(engine::Node* screen) {
    engine::Engine::current().audio().stopAllEffects();
    // This also drops an action that menuTap still has waiting.
    screen->unscheduleAllCallbacks();
}

}  // namespace navigation

// Here rather than in Routes.cpp: making a scene needs the game state, whose header needs the
// router codes from Routes.h.
std::unique_ptr<engine::Scene> ScreenEntry::createScene() const {
    return make ? make(*this, gameState()) : nullptr;
}
