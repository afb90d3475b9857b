// Fifteen animals in a grid that fly in row by row and make their calls.
#pragma once

#include <memory>

#include "engine/core/node.h"
#include "engine/core/sprite.h"
#include "engine/core/types.h"
#include "game/ActivityFrame.h"
#include "game/Routes.h"

class AnimalSoundView : public engine::Layer {
  public:
    static std::unique_ptr<AnimalSoundView> create(const ScreenEntry& row, GameState& state);
    static std::unique_ptr<engine::Scene> createScene(const ScreenEntry& row, GameState& state);
    bool init(const ScreenEntry& row, GameState& state);

    // The fly-in of the three rows; run once, by the timer set on creation.
    void entryEffect();
    // Wobbles one animal drawn at random. Nothing on the screen calls it yet.
    void randomEffect();

    ActivityFrame frame;
    engine::Sprite* animals[30] = {};     // slots 1..15, row by row
    engine::Vec2 homePositions[30] = {};  // 1..15, already scaled

  private:
    void onTouch(engine::Vec2 p);
};
