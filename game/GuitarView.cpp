#include "game/GuitarView.h"

#include "game/ScreenFrame.h"

std::unique_ptr<GuitarView> GuitarView::create() { return screen::make<GuitarView>(); }
std::unique_ptr<engine::Scene> GuitarView::createScene() { return screen::sceneOf<GuitarView>(); }

bool GuitarView::init() { return true; }
