// A transparent layer over a screen that shows short celebrations: the event-complete burst at a
// tapped item, and the level-complete sparkle followed by the rainbow. Each effect is shown by a
// one-shot timer, at the position of the latest request.
#pragma once

#include <memory>

#include "engine/core/node.h"
#include "engine/core/types.h"

class Particle : public engine::Layer {
  public:
    static std::unique_ptr<Particle> create();
    static std::unique_ptr<engine::Scene> createScene();
    bool init();

    // Shows the event-complete burst (or, with levelComplete, the full-screen sparkle and the
    // rainbow) `delay` seconds from now; with delay 0 on the next frame.
    void showParticle(const engine::Vec2& position, bool levelComplete, float delay);
    void eventCompleteParticle();
    void levelCompleteParticle();
    void rainbowParticle();

  private:
    float sx = 1, sy = 1, savg = 1;
    engine::Vec2 effectPosition;
};
