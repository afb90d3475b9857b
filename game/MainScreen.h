// The title screen: music, a pulsing title, animated animals and dust; Play, more apps and video.
#pragma once

#include <memory>

#include "engine/core/node.h"

class MainScreen : public engine::Layer {
public:
    static std::unique_ptr<MainScreen> create();
    static std::unique_ptr<engine::Scene> createScene();
    bool init();
};
