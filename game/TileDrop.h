// The drop the two tile screens (numbers and alphabet) share: tiles wait above the stage, each in
// its own column, and fall one after another onto their slots.
#pragma once

#include "engine/core/node.h"
#include "engine/core/sprite.h"
#include "engine/core/types.h"
#include "game/ScreenFrame.h"

namespace tiles {

// One tile screen's tiles: slots[1..count] in design units, and the picture of tile n is
// numberedFile(image, imageBefore + n).
struct Layout {
    const engine::Vec2* slots;
    int count;
    const char* image;
    int imageBefore;
};

// The drop starts with the curtain, seconds after creation.
inline constexpr float kDropAfter = 0.5f;

// Fills slots[1..count] with the layout's slots in screen units, then adds the tiles to `screen`
// in number order at z-order 0, scaled and waiting above their slots.
void add(engine::Node* screen, const screen::Scale& s, const Layout& layout, engine::Sprite** tiles,
         engine::Vec2* slots);

// Where a tile waits before its drop: its own column, above the stage.
engine::Vec2 waitingPlace(engine::Vec2 slot, float sy);
// Tile n (1..count) waits n tenths of a second, then falls for 1 s onto its slot with a back-out
// ease. The wait is kept in single precision, each tenth added in double and rounded back.
void drop(engine::Sprite* const* tiles, const engine::Vec2* slots, int count);

}  // namespace tiles
