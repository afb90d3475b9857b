#include "game/AlphabetView.h"

#include "game/ScreenFrame.h"

std::unique_ptr<AlphabetView> AlphabetView::create() { return screen::make<AlphabetView>(); }
std::unique_ptr<engine::Scene> AlphabetView::createScene() { return screen::sceneOf<AlphabetView>(); }

bool AlphabetView::init() { return true; }
