// The level selection screen: eight activity tiles on two pages, home and more apps.
#pragma once

#include <memory>

#include "engine/core/node.h"

class LevelScreen : public engine::Layer {
public:
    static std::unique_ptr<LevelScreen> create();
    static std::unique_ptr<engine::Scene> createScene();
    bool init();
};
