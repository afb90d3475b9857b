// The band: ten percussion instruments that sound and bounce.
#pragma once

#include <memory>

#include "engine/core/node.h"

class BandView : public engine::Layer {
public:
    static std::unique_ptr<BandView> create();
    static std::unique_ptr<engine::Scene> createScene();
    bool init();
};
