#include "game/TileDrop.h"

#include "engine/core/actions.h"

namespace tiles {

namespace {

// Above the 768-unit stage whatever the tile's picture.
constexpr float kWaitingY = 1200;
constexpr float kFirstWait = 0.1f;
constexpr double kWaitStep = 0.1;
constexpr double kFall = 1.0;

}  // namespace

engine::Vec2 waitingPlace(engine::Vec2 slot, float sy) { return {slot.x, kWaitingY * sy}; }

void add(engine::Node* screen, const screen::Scale& s, const Layout& layout, engine::Sprite** tiles,
         engine::Vec2* slots) {
    for (int n = 1; n <= layout.count; ++n) slots[n] = screen::scaled(layout.slots[n], s);
    for (int n = 1; n <= layout.count; ++n) {
        tiles[n] = screen::addSpriteAt(screen, numberedFile(layout.image, layout.imageBefore + n),
                                       waitingPlace(slots[n], s.sy), s);
    }
}

void drop(engine::Sprite* const* tiles, const engine::Vec2* slots, int count) {
    using namespace engine;
    float d = kFirstWait;
    for (int n = 1; n <= count; ++n) {
        tiles[n]->runAction(Sequence::create(DelayTime::create(d),
                                             EaseBackOut::create(MoveTo::create(kFall, slots[n]))));
        d = static_cast<float>(static_cast<double>(d) + kWaitStep);
    }
}

}  // namespace tiles
