#include "game/Navigation.h"

#include "engine/core/engine.h"
#include "game/globals.h"

namespace navigation {

namespace {

// Constant rows, set once at launch; tests and benchmarks that start many games set the same.
ScreenTable gScreens;

std::unique_ptr<engine::Scene> make(const ScreenEntry* entry) {
    return entry ? entry->createScene() : nullptr;
}

}  // namespace

void useScreens(const ScreenTable& screens) { gScreens = screens; }

const ScreenEntry* entryOf(const engine::Layer* screen) {
    return screen ? gScreens.named(screen->name()) : nullptr;
}

std::unique_ptr<engine::Scene> loadingScene() { return make(gScreens.loadingScreen()); }

std::unique_ptr<engine::Scene> sceneFor(RouterCode route) { return make(gScreens.find(route)); }

void showLoadingScreen() { engine::Engine::current().stage().replaceScene(loadingScene(), kFade); }

void leaveTo(RouterCode route) {
    whichLevel = static_cast<std::int32_t>(route);
    showLoadingScreen();
}

void switchTo(SwitcherBar bar, int slot) {
    if (auto scene = make(gScreens.onBar(bar, slot)))
        engine::Engine::current().stage().replaceScene(std::move(scene), kFade);
}

void stopForBack(engine::Node* screen) {
    engine::Engine::current().audio().stopAllEffects();
    screen->unscheduleAllCallbacks();
}

}  // namespace navigation
