#include "game/NumbersView.h"

#include "game/ScreenFrame.h"
#include "game/TileDrop.h"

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
    {},         {123, 469}, {252, 469}, {381, 469}, {510, 469}, {639, 469}, {768, 469},
    {897, 469}, {125, 329}, {252, 329}, {381, 329}, {510, 329}, {639, 329}, {768, 329},
    {897, 329}, {125, 188}, {252, 188}, {381, 188}, {510, 188}, {639, 188}, {768, 188}};
const tiles::Layout kLayout{kTileSlot, kTiles, kTileImage, 0};

}  // namespace

std::unique_ptr<NumbersView> NumbersView::create() { return screen::make<NumbersView>(); }
std::unique_ptr<engine::Scene> NumbersView::createScene() { return screen::sceneOf<NumbersView>(); }

bool NumbersView::init() {
    frame.setUp(this, kFrame);
    tiles::add(this, frame.scale, kLayout, numberTiles, tileSlots);

    frame.addCurtain();
    scheduleOnce(&NumbersView::entryEffect, tiles::kDropAfter);
    frame.keepSoundsReady(kTileSound, kTiles);
    frame.finish([this](engine::Vec2 p) { onTouch(p); });
    return true;
}

void NumbersView::entryEffect() { tiles::drop(numberTiles, tileSlots, kTiles); }

void NumbersView::onTouch(engine::Vec2 p) {
    if (const int n = screen::hitAt(numberTiles, kTiles, p))
        frame.soundTap(numberTiles[n], numberedFile(kTileSound, n));
}
