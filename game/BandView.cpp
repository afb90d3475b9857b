#include "game/BandView.h"

#include "game/ScreenFrame.h"

std::unique_ptr<BandView> BandView::create() { return screen::make<BandView>(); }
std::unique_ptr<engine::Scene> BandView::createScene() { return screen::sceneOf<BandView>(); }

bool BandView::init() { return true; }
