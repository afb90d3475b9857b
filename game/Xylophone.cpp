#include "game/Xylophone.h"

#include "game/ScreenFrame.h"

std::unique_ptr<Xylophone> Xylophone::create() { return screen::make<Xylophone>(); }
std::unique_ptr<engine::Scene> Xylophone::createScene() { return screen::sceneOf<Xylophone>(); }

bool Xylophone::init() { return true; }
