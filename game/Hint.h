// The how-to-play overlay: a pulsing ring that marks a place and a hand that presses on a place or
// slides between two. Both wait far off screen until a host calls them in; the layer has no input
// and no sound of its own. No screen of the game adds it (the desktop player's --demo-hints shows
// it over the main screen, see DemoComponents.h).
#pragma once

#include <memory>

#include "engine/core/action.h"
#include "engine/core/node.h"
#include "engine/core/sprite.h"
#include "engine/core/types.h"

class Hint : public engine::Layer {
  public:
    static std::unique_ptr<Hint> create();
    static std::unique_ptr<engine::Scene> createScene();
    bool init();

    // Each show waits `delay` seconds, puts its sprite at the (unscaled, layer-space) start point
    // and repeats its motion 1000000 times. It does not stop what already runs on the sprite, so a
    // second show runs beside the first.
    // Ring: pulses between the scales 0.5 and 0.4, 0.3 s each way.
    void ShowRoundHint(float delay, const engine::Vec2& position);
    // Hand: slides start to end in 2 s, then jumps back.
    void OneWayHint(float delay, const engine::Vec2& start, const engine::Vec2& end);
    // Hand: slides start to end and back, 2 s each way.
    void TwoWayHint(float delay, const engine::Vec2& start, const engine::Vec2& end);
    // Hand: presses down to 0.9 and back up, 0.5 s each way.
    void pressHint(float delay, const engine::Vec2& position);
    // Stop everything on the sprite and park it; it keeps the scale it had.
    void HideRoundHint();
    void HideHandHint();

    engine::Sprite* ringSprite() const { return ring; }
    engine::Sprite* handSprite() const { return hand; }

  private:
    engine::Vec2 parking() const;
    void show(engine::Sprite* s, float delay, engine::Vec2 start,
              std::unique_ptr<engine::Action> pass);
    void hide(engine::Sprite* s);

    // Fixed at 1: the hints work in the host's coordinates, not the window's.
    float sx = 1, sy = 1, savg = 1;
    engine::Sprite* ring = nullptr;
    engine::Sprite* hand = nullptr;
};
