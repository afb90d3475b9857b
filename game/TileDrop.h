// The drop the two tile screens (numbers and alphabet) share: tiles wait above the stage, each in
// its own column, and fall one after another onto their slots.
#pragma once

#include "engine/core/node.h"
#include "engine/core/sprite.h"
#include "engine/core/types.h"
#include "game/ScreenKit.h"

// One tile screen's tiles: slots[1..count] in design units, and the picture of tile n is
// numberedFile(image, imageBefore + n).
struct TileDrop {
    const engine::Vec2* slots;
    int count;
    const char* image;
    int imageBefore;

    // The drop starts with the curtain, seconds after creation.
    static constexpr float kStartsAfter = 0.5f;

    // Fills slotsAt[1..count] with the slots in screen units, then adds tiles[1..count] to
    // `screen` in number order at z-order 0, scaled and waiting above their slots.
    void addTiles(engine::Node* screen, const kit::Scale& s, engine::Sprite** tiles,
                  engine::Vec2* slotsAt) const;
    // Tile n (1..count) waits n tenths of a second, then falls for 1 s onto slotsAt[n] with a
    // back-out ease. The wait is kept in single precision, each tenth added in double and rounded
    // back.
    void drop(engine::Sprite* const* tiles, const engine::Vec2* slotsAt) const;
};
