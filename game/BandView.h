// The band: ten percussion instruments that sound and bounce.
#pragma once

#include <memory>
#include <string>

#include "engine/core/node.h"
#include "engine/core/sprite.h"
#include "game/ActivityFrame.h"
#include "game/Routes.h"

class BandView : public engine::Layer {
  public:
    // The caller becomes the sole owner of the new view; row and state are only borrowed.
    static std::unique_ptr<BandView> create(const ScreenEntry& row, GameState& state);
    static std::unique_ptr<engine::Scene> createScene(const ScreenEntry& row, GameState& state);
    bool init(const ScreenEntry& row, GameState& state);

    ActivityFrame frame;
    // All slots start out null. An instrument's number is its index, so slot 0 is outside the used
    // range.
    engine::Sprite* instruments[30] = {};  // slots 1..10
    std::string imageNames[30];            // entries 1..10

  private:
    void onTouch(engine::Vec2 p);
};
