// Fifteen animals in a grid that fly in row by row and make their calls.
#pragma once

#include <memory>

#include "engine/core/node.h"

class AnimalSoundView : public engine::Layer {
public:
    static std::unique_ptr<AnimalSoundView> create();
    static std::unique_ptr<engine::Scene> createScene();
    bool init();
};
