// Twenty-six letter tiles that drop in and say their letters.
#pragma once

#include <memory>

#include "engine/core/node.h"

class AlphabetView : public engine::Layer {
public:
    static std::unique_ptr<AlphabetView> create();
    static std::unique_ptr<engine::Scene> createScene();
    bool init();
};
