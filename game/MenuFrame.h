// What the two menus (title and level selection) make first, in this order: the Back-key listener
// (to the screen's onKeyReleased), the scale factors, the particle layer, the full-screen
// background at z-order 0 and the drifting dust over it; and the burst where a menu item that
// leads elsewhere was tapped.
#pragma once

#include <string>

#include "engine/core/node.h"
#include "engine/core/sprite.h"
#include "engine/core/types.h"
#include "game/ScreenKit.h"

class Particle;

struct MenuFrame {
    void begin(engine::Layer* screen, const std::string& background);
    // 0.5 s of sparkles at `at`, z-order 0.
    void selectionBurst(engine::Vec2 at);

    kit::Scale scale;
    Particle* particles = nullptr;
    engine::Sprite* background = nullptr;

  private:
    engine::Layer* screen_ = nullptr;
};
