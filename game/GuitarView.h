// The guitar: eight note buttons, three looping songs and a music mute toggle.
#pragma once

#include <memory>

#include "engine/core/node.h"

class GuitarView : public engine::Layer {
public:
    static std::unique_ptr<GuitarView> create();
    static std::unique_ptr<engine::Scene> createScene();
    bool init();
};
