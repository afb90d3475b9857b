#include "game/LevelScreen.h"

#include "game/ScreenFrame.h"

std::unique_ptr<LevelScreen> LevelScreen::create() { return screen::make<LevelScreen>(); }
std::unique_ptr<engine::Scene> LevelScreen::createScene() { return screen::sceneOf<LevelScreen>(); }

bool LevelScreen::init() { return true; }
