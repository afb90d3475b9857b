#include "game/NumbersView.h"

#include "engine/core/actions.h"
#include "engine/core/engine.h"
#include "game/ScreenFrame.h"

namespace {

const FrameRow kFrame{.bar = SwitcherBar::Learning,
                      .ownIndex = 1,
                      .background = "AlphabetView_Bg.png",
                      .onBackButton = {Stops::Effects},
                      .onBarButton = {Stops::Effects}};

constexpr int kTiles = 20;
const char* const kTileImage = "%d.png";
const char* const kTileSound = "%d.mp3";
// Design units. Three rows; the first starts two units further left than the other two, and the
// third row ends under the sixth column.
const engine::Vec2 kTileSlot[kTiles + 1] = {
    {},
    {123, 469}, {252, 469}, {381, 469}, {510, 469}, {639, 469}, {768, 469}, {897, 469},
    {125, 329}, {252, 329}, {381, 329}, {510, 329}, {639, 329}, {768, 329}, {897, 329},
    {125, 188}, {252, 188}, {381, 188}, {510, 188}, {639, 188}, {768, 188}};

// The drop starts with the curtain.
constexpr float kDropAfter = 0.5f;

}  // namespace

namespace tiles {

// Above the 768-unit stage whatever the tile's picture.
constexpr float kWaitingY = 1200;
constexpr float kFirstWait = 0.1f;
constexpr double kWaitStep = 0.1;
constexpr double kFall = 1.0;

engine::Vec2 waitingPlace(engine::Vec2 slot, float sy) { return {slot.x, kWaitingY * sy}; }

void drop(engine::Sprite* const* tiles, const engine::Vec2* slots, int count) {
    using namespace engine;
    float d = kFirstWait;
    for (int n = 1; n <= count; ++n) {
        tiles[n]->runAction(Sequence::create(DelayTime::create(d),
                                             EaseBackOut::create(MoveTo::create(kFall, slots[n]))));
        d = static_cast<float>(static_cast<double>(d) + kWaitStep);
    }
}

int hitAt(engine::Sprite* const* tiles, int count, engine::Vec2 p) {
    for (int n = 1; n <= count; ++n) {
        if (screen::hits(tiles[n], p)) return n;
    }
    return 0;
}

void play(ActivityFrame& frame, engine::Sprite* tile, const std::string& sound) {
    auto& audio = engine::Engine::current().audio();
    frame.burstAt(tile->position());
    audio.stopAllEffects();
    audio.playEffect(sound);
    screen::buttonPop(tile, frame.scale.sx, frame.scale.sy);
}

}  // namespace tiles

std::unique_ptr<NumbersView> NumbersView::create() { return screen::make<NumbersView>(); }
std::unique_ptr<engine::Scene> NumbersView::createScene() { return screen::sceneOf<NumbersView>(); }

bool NumbersView::init() {
    frame.begin(this, kFrame);
    frame.addBackground();
    frame.addControls();
    const float sx = frame.scale.sx, sy = frame.scale.sy;

    for (int n = 1; n <= kTiles; ++n) tileSlots[n] = {kTileSlot[n].x * sx, kTileSlot[n].y * sy};
    for (int n = 1; n <= kTiles; ++n) {
        numberTiles[n] = addChild(engine::Sprite::create(numberedFile(kTileImage, n)), 0);
        numberTiles[n]->setScale(sx, sy);
        numberTiles[n]->setPosition(tiles::waitingPlace(tileSlots[n], sy));
    }

    frame.addCurtain();
    scheduleOnce(&NumbersView::entryEffect, kDropAfter);
    frame.finish([this](engine::Vec2 p) { onTouch(p); });
    return true;
}

void NumbersView::entryEffect() { tiles::drop(numberTiles, tileSlots, kTiles); }

void NumbersView::onTouch(engine::Vec2 p) {
    if (int n = tiles::hitAt(numberTiles, kTiles, p))
        tiles::play(frame, numberTiles[n], numberedFile(kTileSound, n));
}
