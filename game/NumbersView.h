// Twenty number tiles that drop in and say their numbers.
#pragma once

#include <memory>

#include "engine/core/node.h"
#include "engine/core/sprite.h"
#include "engine/core/types.h"
#include "game/ActivityFrame.h"
#include "game/Routes.h"
#include "game/TileGrid.h"

class NumbersView : public engine::Layer {
  public:
    static std::unique_ptr<NumbersView> create(const ScreenEntry& row, GameState& state);
    static std::unique_ptr<engine::Scene> createScene(const ScreenEntry& row, GameState& state);
    bool init(const ScreenEntry& row, GameState& state);

    // The drop of the twenty tiles; run once, by the timer set on creation.
    void entryEffect();

    ActivityFrame frame;
    TileGrid grid;
};
