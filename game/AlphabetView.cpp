#include "game/AlphabetView.h"

#include "game/ScreenKit.h"
#include "game/TileGrid.h"

namespace {

const FrameRow kFrame{.background = "AlphabetView_Bg.png",
                      .onBackButton = {Stops::Effects},
                      .onBarButton = {Stops::Effects}};

constexpr int kCount = 26;
// Design units. Seven columns 127 apart; the fourth row fills only the second to sixth.
const engine::Vec2 kTileSlot[kCount + 1] = {
    {},         {133, 534}, {260, 534}, {387, 534}, {514, 534}, {641, 534}, {768, 534},
    {895, 534}, {133, 417}, {260, 417}, {387, 417}, {514, 417}, {641, 417}, {768, 417},
    {895, 417}, {133, 300}, {260, 300}, {387, 300}, {514, 300}, {641, 300}, {768, 300},
    {895, 300}, {260, 179}, {387, 179}, {514, 179}, {641, 179}, {768, 179}};

// Tile n shows the capital letter with code 64 + n; its sound is numbered by the letter's place in
// the alphabet, A = 1.
const TileRow kTiles{kTileSlot, kCount, "%c.png", 64, "Sound_2_%d.mp3"};

}  // namespace

std::unique_ptr<AlphabetView> AlphabetView::create(const ScreenEntry& row, GameState& state) {
    return kit::makeScreen<AlphabetView>(row, state);
}
std::unique_ptr<engine::Scene> AlphabetView::createScene(const ScreenEntry& row, GameState& state) {
    return kit::sceneOf(create(row, state));
}

bool AlphabetView::init(const ScreenEntry& row, GameState& /*state*/) {
    frame.setUp(this, row, kFrame);
    grid.setUp(this, &AlphabetView::entryEffect, frame, kTiles);
    kit::TouchOn();
    return true;
}

void AlphabetView::entryEffect() { grid.drop(); }
