// The xylophone: eight bars, numbered from the right.
#pragma once

#include <memory>

#include "engine/core/node.h"

class Xylophone : public engine::Layer {
public:
    static std::unique_ptr<Xylophone> create();
    static std::unique_ptr<engine::Scene> createScene();
    bool init();
};
