#include "game/AnimalInstrumentView.h"

#include "engine/core/actions.h"
#include "engine/core/engine.h"
#include "game/NumberedFile.h"
#include "game/ScreenKit.h"

namespace {

// A song is an effect over the screen's music; leaving by a button silences both, music first.
const FrameRow kFrame{.background = "AnimalInstrumentView_Bg.png",
                      .onBackButton = {Stops::Music, Stops::Effects},
                      .onBarButton = {Stops::Music, Stops::Effects}};

constexpr int kAnimals = 9;
const char* const kAnimalImage = "AnimalInstrument_%d.png";
const char* const kAnimalSong = "Animal_%d_song.mp3";

// Animals 1..5 are the upper row and come from the right, 6..9 the lower row from the left.
struct Animal {
    engine::Vec2 home;  // design units
    float startX;       // screen units, unscaled on purpose: off the stage on either side
    float highlight;    // seconds, a fixed length per song
    float delay;        // after the entry effect
};
const Animal kAnimal[kAnimals + 1] = {{},
                                      {{139, 354}, 1200, 30.41f, 0.2f},
                                      {{311, 423}, 1200, 12.04f, 0.2f},
                                      {{545, 446}, 1200, 30.38f, 0.2f},
                                      {{705, 426}, 1200, 31.58f, 0.2f},
                                      {{924, 353}, 1200, 41.17f, 0.2f},
                                      {{228, 185}, -1200, 21.37f, 0.5f},
                                      {{447, 220}, -1200, 20.61f, 0.5f},
                                      {{723, 209}, -1200, 25.23f, 0.5f},
                                      {{904, 169}, -1200, 19.72f, 0.5f}};

constexpr int kAnimalZ = 1;
constexpr int kOverlayZ = 20;
constexpr int kRaisedZ = 21;
// The animals go back under the overlay a little after it has gone.
constexpr float kReorderAfterHighlight = 0.3f;

// After the curtain has begun to open.
constexpr float kFlyInAfter = 1.5f;
constexpr double kFlight = 1.0;

}  // namespace

std::unique_ptr<AnimalInstrumentView> AnimalInstrumentView::create(const ScreenEntry& row,
                                                                   GameState& state) {
    return kit::makeScreen<AnimalInstrumentView>(row, state);
}
std::unique_ptr<engine::Scene> AnimalInstrumentView::createScene(const ScreenEntry& row,
                                                                 GameState& state) {
    return kit::sceneOf(create(row, state));
}

bool AnimalInstrumentView::init(const ScreenEntry& row, GameState& /*state*/) {
    for (int j = 1; j <= kAnimals; ++j) highlightTimes[j] = kAnimal[j].highlight;

    frame.begin(this, row, kFrame);
    frame.addBackground();
    const kit::Scale& s = frame.scale;

    overlay = kit::addSprite(this, "black.png", {512, 384}, s, kOverlayZ);
    overlay->setVisible(false);

    frame.addControls();

    for (int j = 1; j <= kAnimals; ++j) homePositions[j] = kit::scaled(kAnimal[j].home, s);
    for (int j = 1; j <= kAnimals; ++j)
        animals[j] = kit::addSpriteAt(this, numberedFile(kAnimalImage, j),
                                      {kAnimal[j].startX, homePositions[j].y}, s, kAnimalZ);

    frame.addCurtain();
    scheduleOnce(&AnimalInstrumentView::entryEffect, kFlyInAfter);
    // The songs are long (tens of seconds each): decoding all nine here would hold up the
    // screen, so each is decoded on its first tap.
    frame.listen([this](engine::Vec2 p) { onTouch(p); });
    kit::TouchOn();
    return true;
}

void AnimalInstrumentView::entryEffect() {
    using namespace engine;
    for (int j = 1; j <= kAnimals; ++j) {
        animals[j]->runAction(
            Sequence::create(DelayTime::create(kAnimal[j].delay),
                             EaseBackOut::create(MoveTo::create(kFlight, homePositions[j]))));
    }
}

void AnimalInstrumentView::reOrderAnimal() {
    for (int j = 1; j <= kAnimals; ++j) animals[j]->setLocalZOrder(kAnimalZ);
}

void AnimalInstrumentView::onTouch(engine::Vec2 p) {
    using namespace engine;
    const int j = kit::hitAt(animals, kAnimals, p);
    if (!j) return;
    // Whatever the animal was doing stops, so one caught in its fly-in stays where it is.
    frame.soundTap(animals[j], numberedFile(kAnimalSong, j), ActivityFrame::TapMotion::Stop);

    reOrderAnimal();
    overlay->stopAllActions();
    overlay->setVisible(true);
    overlay->runAction(Sequence::create(DelayTime::create(highlightTimes[j]), Hide::create()));
    animals[j]->setLocalZOrder(kRaisedZ);
    // A reorder still pending from an earlier tap keeps its time: the song now playing may lose
    // its raised animal before its overlay goes.
    scheduleOnce(&AnimalInstrumentView::reOrderAnimal, highlightTimes[j] + kReorderAfterHighlight);
}
