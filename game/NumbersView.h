// Twenty number tiles that drop in and say their numbers.
#pragma once

#include <memory>
#include <string>

#include "engine/core/node.h"
#include "engine/core/sprite.h"
#include "engine/core/types.h"
#include "game/ActivityFrame.h"

class NumbersView : public engine::Layer {
public:
    static std::unique_ptr<NumbersView> create();
    static std::unique_ptr<engine::Scene> createScene();
    bool init();

    // The drop of the twenty tiles; run once, by the timer set on creation.
    void entryEffect();

    ActivityFrame frame;
    engine::Sprite* numberTiles[30] = {};  // slots 1..20
    engine::Vec2 tileSlots[30] = {};       // 1..20, already scaled

private:
    void onTouch(engine::Vec2 p);
};

// What the two tile screens (numbers and alphabet) share.
namespace tiles {

// Where a tile waits before its drop: its own column, above the stage.
engine::Vec2 waitingPlace(engine::Vec2 slot, float sy);
// Tile n (1..count) waits n tenths of a second, then falls for 1 s onto its slot with a back-out
// ease. The wait is kept in single precision, each tenth added in double and rounded back.
void drop(engine::Sprite* const* tiles, const engine::Vec2* slots, int count);
// The first tile (lowest number) whose box holds p, 0 when none.
int hitAt(engine::Sprite* const* tiles, int count, engine::Vec2 p);
// A tapped tile: a burst where it is now, its sound in place of any other, and a pop that runs
// beside whatever the tile is doing, so a falling tile still lands.
void play(ActivityFrame& frame, engine::Sprite* tile, const std::string& sound);

}  // namespace tiles
