// The tile grid the two tile screens (numbers and alphabet) share: tiles that wait above the
// stage, each in its own column, fall one after another onto their slots, and say their sound
// when tapped. Each screen owns one TileGrid, configured with its row; what differs between the
// screens is the row.
#pragma once

#include "engine/core/node.h"
#include "engine/core/sprite.h"
#include "engine/core/types.h"
#include "game/ActivityFrame.h"
#include "game/ScreenKit.h"

// One tile screen's tiles: slots[1..count] in design units; tile n shows
// numberedFile(image, imageBefore + n) and says numberedFile(sound, n).
struct TileRow {
    const engine::Vec2* slots;
    int count;
    const char* image;
    int imageBefore;
    const char* sound;
};

// Lives inside its screen (a member) beside the screen's ActivityFrame: the touch listener it
// wires holds on to it, so it is never copied.
class TileGrid {
  public:
    TileGrid() = default;
    TileGrid(const TileGrid&) = delete;
    TileGrid& operator=(const TileGrid&) = delete;

    static constexpr int kMaxTiles = 29;
    // The drop starts with the curtain, seconds after creation.
    static constexpr float kStartsAfter = 0.5f;

    // Everything a tile screen adds after the frame's controls, in this order: the tiles, the
    // frame's curtain, the one-shot timer that runs the screen's `entryEffect` (which calls
    // drop()), the tiles' sounds kept ready, and the touch listener that sounds a tapped tile.
    template <class T>
    void setUp(T* screen, void (T::*entryEffect)(), ActivityFrame& frame, const TileRow& row) {
        addTiles(screen, frame.scale, row);
        frame.addCurtain();
        screen->scheduleOnce(entryEffect, kStartsAfter);
        frame.keepSoundsReady(row.sound, row.count);
        frame.listen([this, &frame](engine::Vec2 p) { tap(frame, p); });
    }

    // Tile n (1..count) waits n tenths of a second, then falls for 1 s onto slotsAt[n] with a
    // back-out ease. The wait is kept in single precision, each tenth added in double and rounded
    // back.
    void drop() const;

    engine::Sprite* tiles[kMaxTiles + 1] = {};  // 1..count
    engine::Vec2 slotsAt[kMaxTiles + 1] = {};   // 1..count, in screen units

  private:
    // Fills slotsAt[1..count] with the slots in screen units, then adds tiles[1..count] to
    // `screen` in number order at z-order 0, scaled and waiting above their slots.
    void addTiles(engine::Node* screen, const kit::Scale& s, const TileRow& row);
    // The tile under p, if any, sounds in place of any other effect.
    void tap(ActivityFrame& frame, engine::Vec2 p) const;

    const TileRow* row_ = nullptr;
};
