/*
 * Sets a row of tiles above the stage, then drops them in turn. addTiles must run first, because
 * it fills both arrays that drop reads; they count from 1, so each needs count + 1 elements.
 */
#include "game/TileDrop.h"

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

void TileDrop::addTiles(engine::Node* screen, const kit::Scale& s, engine::Sprite** tiles,
                        engine::Vec2* slotsAt) const {
    for (int n = 1; n <= count; ++n) slotsAt[n] = kit::scaled(slots[n], s);
    for (int n = 1; n <= count; ++n) {
        // slotsAt is already scaled, so only the waiting height still needs s.sy: at 0.5 the tile
        // waits at 600.
        tiles[n] = kit::addSpriteAt(screen, numberedFile(image, imageBefore + n),
                                    waitingPlace(slotsAt[n], s.sy), s);
    }
}

void TileDrop::drop(engine::Sprite* const* tiles, const engine::Vec2* slotsAt) const {
    using namespace engine;
    float d = kFirstWait;
    for (int n = 1; n <= count; ++n) {
        // The falls overlap: tile 1 lands at 1.1 s, tile 3 at about 1.3 s.
        tiles[n]->runAction(Sequence::create(
            DelayTime::create(d), EaseBackOut::create(MoveTo::create(kFall, slotsAt[n]))));
        d = static_cast<float>(static_cast<double>(d) + kWaitStep);
    }
}
