#include "game/BandView.h"

#include "engine/core/actions.h"
#include "engine/core/engine.h"
#include "game/NumberedFile.h"
#include "game/ScreenKit.h"

namespace {

// The band leaves the music alone: only the drums are cut off by its buttons.
const FrameRow kFrame{.background = "BandView_Bg.png",
                      .onBackButton = {Stops::Effects},
                      .onBarButton = {Stops::Effects},
                      .particleLayerFirst = true};

constexpr int kInstruments = 10;
// Two pairs share a picture (7 and 8, 9 and 10); each instrument still has its own drum sound.
const char* const kImageName[kInstruments + 1] = {
    "",           "Drum_1.png", "Drum_2.png", "Drum_3.png", "Drum_4.png", "Drum_5.png",
    "Drum_6.png", "Bazz.png",   "Bazz.png",   "Gugra.png",  "Gugra.png"};
const engine::Vec2 kInstrumentAt[kInstruments + 1] = {
    {},         {146, 242}, {370, 262}, {622, 241}, {825, 246}, {570, 449},
    {388, 431}, {239, 388}, {727, 402}, {866, 472}, {935, 414}};
const char* const kDrumSound = "drum%d.mp3";
// Instrument 10 leans (degrees clockwise); its hit box is the upright box around the leaning
// picture.
constexpr float kInstrument10Rotation = 50;

constexpr float kBounceTime = 0.1f;
constexpr float kBounceScale = 1.1f;

}  // namespace

std::unique_ptr<BandView> BandView::create(const ScreenEntry& row, GameState& state) {
    return kit::makeScreen<BandView>(row, state);
}
std::unique_ptr<engine::Scene> BandView::createScene(const ScreenEntry& row, GameState& state) {
    return kit::sceneOf(create(row, state));
}

bool BandView::init(const ScreenEntry& row, GameState& /*state*/) {
    frame.setUp(this, row, kFrame);
    for (int j = 1; j <= kInstruments; ++j) imageNames[j] = kImageName[j];
    for (int j = 1; j <= kInstruments; ++j)
        instruments[j] = kit::addSprite(this, imageNames[j], kInstrumentAt[j], frame.scale);
    instruments[10]->setRotation(kInstrument10Rotation);

    frame.addCurtain();
    frame.keepSoundsReady(kDrumSound, kInstruments);
    frame.listen([this](engine::Vec2 p) { onTouch(p); });
    kit::TouchOn();
    return true;
}

void BandView::onTouch(engine::Vec2 p) {
    using namespace engine;
    const float sx = frame.scale.sx, sy = frame.scale.sy;
    // The boxes include the bounce's scale and instrument 10's lean.
    if (const int j = kit::hitAt(instruments, kInstruments, p)) {
        Sprite* instrument = instruments[j];
        frame.burstAt(instrument->position());
        // A quick second tap restarts the bounce from wherever the first one had got to.
        instrument->stopAllActions();
        instrument->runAction(
            Sequence::create(ScaleTo::create(kBounceTime, kBounceScale * sx, kBounceScale * sy),
                             ScaleTo::create(kBounceTime, sx, sy)));
        auto& audio = Engine::current().audio();
        audio.stopAllEffects();
        audio.playEffect(numberedFile(kDrumSound, j));
    }
}
