// The xylophone: eight bars, numbered from the right, and two sticks that are only pictures.
#pragma once

#include <memory>

#include "engine/core/node.h"
#include "engine/core/sprite.h"
#include "game/ActivityFrame.h"
#include "game/Routes.h"

class Xylophone : public engine::Layer {
  public:
    static std::unique_ptr<Xylophone> create(const ScreenEntry& row, GameState& state);
    static std::unique_ptr<engine::Scene> createScene(const ScreenEntry& row, GameState& state);
    bool init(const ScreenEntry& row, GameState& state);

    // Every key back to its normal picture; run only by the key restore timer.
    void changeTexture();

    ActivityFrame frame;
    engine::Sprite* sticks[10] = {};  // slots 1, 2
    engine::Sprite* keys[10] = {};    // slots 1..8, key 1 rightmost

  private:
    void onTouch(engine::Vec2 p);
};
