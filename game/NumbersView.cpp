#include "game/NumbersView.h"

#include "game/ScreenKit.h"
#include "game/TileGrid.h"

namespace {

const FrameRow kFrame{.background = "AlphabetView_Bg.png",
                      .onBackButton = {Stops::Effects},
                      .onBarButton = {Stops::Effects}};

constexpr int kCount = 20;
// Design units. Three rows; the first starts two units further left than the other two, and the
// third row ends under the sixth column.
const engine::Vec2 kTileSlot[kCount + 1] = {
    {},         {123, 469}, {252, 469}, {381, 469}, {510, 469}, {639, 469}, {768, 469},
    {897, 469}, {125, 329}, {252, 329}, {381, 329}, {510, 329}, {639, 329}, {768, 329},
    {897, 329}, {125, 188}, {252, 188}, {381, 188}, {510, 188}, {639, 188}, {768, 188}};
// Tile n shows and says the number n.
const TileRow kTiles{kTileSlot, kCount, "%d.png", 0, "%d.mp3"};

}  // namespace

std::unique_ptr<NumbersView> NumbersView::create(const ScreenEntry& row, GameState& state) {
    return kit::makeScreen<NumbersView>(row, state);
}
std::unique_ptr<engine::Scene> NumbersView::createScene(const ScreenEntry& row, GameState& state) {
    return kit::sceneOf(create(row, state));
}

bool NumbersView::init(const ScreenEntry& row, GameState& /*state*/) {
    frame.setUp(this, row, kFrame);
    grid.setUp(this, &NumbersView::entryEffect, frame, kTiles);
    kit::TouchOn();
    return true;
}

void NumbersView::entryEffect() { grid.drop(); }
