#include "game/AnimalSoundView.h"

#include "engine/core/actions.h"
#include "engine/core/engine.h"
#include "game/NumberedFile.h"
#include "game/ScreenKit.h"

namespace {

const FrameRow kFrame{.background = "AlphabetView_Bg.png",
                      .onBackButton = {Stops::Effects},
                      .onBarButton = {Stops::Effects}};

constexpr int kAnimals = 15;
constexpr int kPerRow = 5;
const char* const kAnimalImage = "Animal-%d.png";
const char* const kAnimalSound = "Animal-%d.mp3";

// Design units; columns 183 apart.
const float kColumnX[kPerRow + 1] = {0, 150, 333, 516, 699, 882};

// Rows 1..3: home y (design units), where they wait (screen units, unscaled on purpose: off the
// stage on either side) and when each starts to fly after the entry effect.
struct Row {
    float homeY;
    float startX;
    float delay;
};
const Row kRow[4] = {{}, {552, 1200, 0.2f}, {370, -1200, 0.8f}, {184, 1200, 1.4f}};

int rowOf(int j) { return (j - 1) / kPerRow + 1; }
int columnOf(int j) { return j - kPerRow * (rowOf(j) - 1); }

// After the curtain has begun to open.
constexpr float kFlyInAfter = 1.5f;
constexpr double kFlight = 1.0;
constexpr double kSpring = 0.3;

// randomEffect's wobble, degrees clockwise, 0.5 s each.
constexpr float kWobble[] = {10, -10, 0};
constexpr double kWobbleStep = 0.5;

}  // namespace

std::unique_ptr<AnimalSoundView> AnimalSoundView::create(const ScreenEntry& row, GameState& state) {
    return kit::makeScreen<AnimalSoundView>(row, state);
}
std::unique_ptr<engine::Scene> AnimalSoundView::createScene(const ScreenEntry& row,
                                                            GameState& state) {
    return kit::sceneOf(create(row, state));
}

bool AnimalSoundView::init(const ScreenEntry& row, GameState& /*state*/) {
    frame.setUp(this, row, kFrame);
    const kit::Scale& s = frame.scale;

    for (int j = 1; j <= kAnimals; ++j)
        homePositions[j] = kit::scaled({kColumnX[columnOf(j)], kRow[rowOf(j)].homeY}, s);
    for (int j = 1; j <= kAnimals; ++j)
        animals[j] = kit::addSpriteAt(this, numberedFile(kAnimalImage, j),
                                      {kRow[rowOf(j)].startX, homePositions[j].y}, s);

    frame.addCurtain();
    scheduleOnce(&AnimalSoundView::entryEffect, kFlyInAfter);
    frame.keepSoundsReady(kAnimalSound, kAnimals);
    frame.listen([this](engine::Vec2 p) { onTouch(p); });
    kit::TouchOn();
    return true;
}

void AnimalSoundView::entryEffect() {
    using namespace engine;
    for (int j = 1; j <= kAnimals; ++j) {
        animals[j]->runAction(Sequence::create(
            DelayTime::create(kRow[rowOf(j)].delay),
            EaseElasticOut::create(MoveTo::create(kFlight, homePositions[j]), kSpring)));
    }
}

void AnimalSoundView::randomEffect() {
    using namespace engine;
    Sprite* animal = animals[Engine::current().random().uniformInt(1, kAnimals)];
    animal->stopAllActions();
    animal->runAction(Sequence::create(RotateTo::create(kWobbleStep, kWobble[0]),
                                       RotateTo::create(kWobbleStep, kWobble[1]),
                                       RotateTo::create(kWobbleStep, kWobble[2])));
}

void AnimalSoundView::onTouch(engine::Vec2 p) {
    // Whatever the animal was doing stops, so one caught in its fly-in stays where it is.
    if (const int j = kit::hitAt(animals, kAnimals, p))
        frame.soundTap(animals[j], numberedFile(kAnimalSound, j), ActivityFrame::TapMotion::Stop);
}
