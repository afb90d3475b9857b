#include "game/AnimalInstrumentView.h"

#include "game/ScreenFrame.h"

std::unique_ptr<AnimalInstrumentView> AnimalInstrumentView::create() { return screen::make<AnimalInstrumentView>(); }
std::unique_ptr<engine::Scene> AnimalInstrumentView::createScene() { return screen::sceneOf<AnimalInstrumentView>(); }

bool AnimalInstrumentView::init() { return true; }
