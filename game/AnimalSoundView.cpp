#include "game/AnimalSoundView.h"

#include "game/ScreenFrame.h"

std::unique_ptr<AnimalSoundView> AnimalSoundView::create() { return screen::make<AnimalSoundView>(); }
std::unique_ptr<engine::Scene> AnimalSoundView::createScene() { return screen::sceneOf<AnimalSoundView>(); }

bool AnimalSoundView::init() { return true; }
