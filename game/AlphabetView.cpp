#include "game/AlphabetView.h"

#include "game/NumberedFile.h"
#include "game/ScreenKit.h"
#include "game/TileDrop.h"

namespace {

const FrameRow kFrame{.background = "AlphabetView_Bg.png",
                      .onBackButton = {Stops::Effects},
                      .onBarButton = {Stops::Effects}};

constexpr int kTiles = 26;
// The sound is numbered by the letter's place in the alphabet, A = 1.
const char* const kTileSound = "Sound_2_%d.mp3";
// Design units. Seven columns 127 apart; the fourth row fills only the second to sixth.
const engine::Vec2 kTileSlot[kTiles + 1] = {
    {},         {133, 534}, {260, 534}, {387, 534}, {514, 534}, {641, 534}, {768, 534},
    {895, 534}, {133, 417}, {260, 417}, {387, 417}, {514, 417}, {641, 417}, {768, 417},
    {895, 417}, {133, 300}, {260, 300}, {387, 300}, {514, 300}, {641, 300}, {768, 300},
    {895, 300}, {260, 179}, {387, 179}, {514, 179}, {641, 179}, {768, 179}};

// Tile n shows the capital letter with code 64 + n.
const TileDrop kDrop{kTileSlot, kTiles, "%c.png", 64};

}  // namespace

std::unique_ptr<AlphabetView> AlphabetView::create(const ScreenEntry& row, GameState& state) {
    return kit::makeScreen<AlphabetView>(row, state);
}
std::unique_ptr<engine::Scene> AlphabetView::createScene(const ScreenEntry& row, GameState& state) {
    return kit::sceneOf(create(row, state));
}

bool AlphabetView::init(const ScreenEntry& row, GameState& /*state*/) {
    frame.setUp(this, row, kFrame);
    kDrop.addTiles(this, frame.scale, letterTiles, tileSlots);

    frame.addCurtain();
    scheduleOnce(&AlphabetView::entryEffect, TileDrop::kStartsAfter);
    frame.keepSoundsReady(kTileSound, kTiles);
    frame.listen([this](engine::Vec2 p) { onTouch(p); });
    kit::TouchOn();
    return true;
}

void AlphabetView::entryEffect() { kDrop.drop(letterTiles, tileSlots); }

void AlphabetView::onTouch(engine::Vec2 p) {
    if (const int n = kit::hitAt(letterTiles, kTiles, p))
        frame.soundTap(letterTiles[n], numberedFile(kTileSound, n));
}
