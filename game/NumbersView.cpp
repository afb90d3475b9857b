#include "game/NumbersView.h"

#include "game/ScreenFrame.h"

std::unique_ptr<NumbersView> NumbersView::create() { return screen::make<NumbersView>(); }
std::unique_ptr<engine::Scene> NumbersView::createScene() { return screen::sceneOf<NumbersView>(); }

bool NumbersView::init() { return true; }
