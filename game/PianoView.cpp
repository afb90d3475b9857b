#include "game/PianoView.h"

#include "game/ScreenFrame.h"

std::unique_ptr<PianoView> PianoView::create() { return screen::make<PianoView>(); }
std::unique_ptr<engine::Scene> PianoView::createScene() { return screen::sceneOf<PianoView>(); }

bool PianoView::init() { return true; }
