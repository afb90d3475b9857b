/*
 * Hangs a row's tiles above the stage, drops them one after another and sounds the one that is
 * tapped. addTiles() has to run first: it keeps a pointer to the row, through which drop() and
 * tap() read the count and the sound, so the row must outlive the grid.
 */
#include "game/TileGrid.h"

#include "engine/core/actions.h"
#include "game/NumberedFile.h"

namespace {

// Above the 768-unit stage whatever the tile's picture.
constexpr float kWaitingY = 1200;
constexpr float kFirstWait = 0.1f;
constexpr double kWaitStep = 0.1;
constexpr double kFall = 1.0;

// Where a tile waits before its drop: its own column, above the stage.
engine::Vec2 waitingPlace(engine::Vec2 slot, float sy) { return {slot.x, kWaitingY * sy}; }

}  // namespace

void TileGrid::addTiles(engine::Node* screen, const kit::Scale& s, const TileRow& row) {
    row_ = &row;
    // row.count may be at most kMaxTiles, the last index of both arrays.
    for (int n = 1; n <= row.count; ++n) slotsAt[n] = kit::scaled(row.slots[n], s);
    for (int n = 1; n <= row.count; ++n) {
        tiles[n] = kit::addSpriteAt(screen, numberedFile(row.image, row.imageBefore + n),
                                    waitingPlace(slotsAt[n], s.sy), s);
    }
}

void TileGrid::drop() const {
    using namespace engine;
    float d = kFirstWait;
    for (int n = 1; n <= row_->count; ++n) {
        tiles[n]->runAction(Sequence::create(
            DelayTime::create(d), EaseBackOut::create(MoveTo::create(kFall, slotsAt[n]))));
        // Tile 3 starts at about 0.3 s and lands at about 1.3 s.
        d = static_cast<float>(static_cast<double>(d) + kWaitStep);
    }
}

void TileGrid::tap(ActivityFrame& frame, engine::Vec2 p) const {
    if (const int n = kit::hitAt(tiles, row_->count, p))
        frame.soundTap(tiles[n], numberedFile(row_->sound, n));
}
