// Twenty-six letter tiles that drop in and say their letters.
#pragma once

#include <memory>

#include "engine/core/node.h"
#include "engine/core/sprite.h"
#include "engine/core/types.h"
#include "game/ActivityFrame.h"
#include "game/Routes.h"
#include "game/TileGrid.h"

class AlphabetView : public engine::Layer {
  public:
    static std::unique_ptr<AlphabetView> create(const ScreenEntry& row, GameState& state);
    static std::unique_ptr<engine::Scene> createScene(const ScreenEntry& row, GameState& state);
    bool init(const ScreenEntry& row, GameState& state);

    // The drop of the twenty-six tiles; run once, by the timer set on creation.
    void entryEffect();

    ActivityFrame frame;
    TileGrid grid;
};
