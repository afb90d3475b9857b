#include "game/LoadingScreen.h"

#include "game/ScreenFrame.h"

std::unique_ptr<LoadingScreen> LoadingScreen::create() { return screen::make<LoadingScreen>(); }
std::unique_ptr<engine::Scene> LoadingScreen::createScene() { return screen::sceneOf<LoadingScreen>(); }

bool LoadingScreen::init() { return true; }
void LoadingScreen::levelRedirect() {}
void LoadingScreen::ads_show() {}
void LoadingScreen::dotAction() {}
void LoadingScreen::playSound() {}
void LoadingScreen::onKeyReleased(int) {}
