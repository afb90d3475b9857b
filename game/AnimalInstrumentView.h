// Nine animals with instruments that fly in and play their songs over a darkened stage.
#pragma once

#include <memory>

#include "engine/core/node.h"

class AnimalInstrumentView : public engine::Layer {
public:
    static std::unique_ptr<AnimalInstrumentView> create();
    static std::unique_ptr<engine::Scene> createScene();
    bool init();
};
