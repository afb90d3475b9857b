// The piano: eight keys, six looping songs and a music mute toggle.
#pragma once

#include <memory>

#include "engine/core/node.h"

class PianoView : public engine::Layer {
public:
    static std::unique_ptr<PianoView> create();
    static std::unique_ptr<engine::Scene> createScene();
    bool init();
};
