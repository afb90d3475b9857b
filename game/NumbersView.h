// Twenty number tiles that drop in and say their numbers.
#pragma once

#include <memory>

#include "engine/core/node.h"

class NumbersView : public engine::Layer {
public:
    static std::unique_ptr<NumbersView> create();
    static std::unique_ptr<engine::Scene> createScene();
    bool init();
};
