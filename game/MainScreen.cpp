#include "game/MainScreen.h"

#include "game/ScreenFrame.h"

std::unique_ptr<MainScreen> MainScreen::create() { return screen::make<MainScreen>(); }
std::unique_ptr<engine::Scene> MainScreen::createScene() { return screen::sceneOf<MainScreen>(); }

bool MainScreen::init() { return true; }
