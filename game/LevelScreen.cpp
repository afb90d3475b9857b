#include "game/LevelScreen.h"

#include <cstdint>
#include <string>

#include "engine/core/actions.h"
#include "engine/core/engine.h"
#include "game/HostCalls.h"
#include "game/ScreenFrame.h"
#include "game/globals.h"

namespace {

constexpr int kMainScreenCode = 0;
constexpr int kTiles = 8;
constexpr int kTilesPerPage = 4;
constexpr int kAnimals = 4;
constexpr int kNotes = 5;

constexpr std::uint8_t kActive = 255;
constexpr std::uint8_t kDimmed = 150;

// Design units, indexed from 1; tile n leads to router code n.
constexpr engine::Vec2 kTilePositions[] = {{},         {319, 630}, {706, 625},
                                           {321, 234}, {692, 251}, {690, 252},
                                           {321, 236}, {319, 633}, {703, 627}};
constexpr engine::Vec2 kAnimalPositions[] = {{}, {51, 574}, {854, 390}, {55, 216}, {504, 551}};
constexpr engine::Vec2 kNotePositions[] = {{},         {493, 134}, {840, 141},
                                           {211, 368}, {523, 734}, {845, 496}};

// A whole number of seconds from 1 to 5, drawn once per sprite and kept for its life.
int randomDelay() { return static_cast<int>(engine::Engine::current().random().next32() % 5) + 1; }

void popIn(engine::Node* tile) {
    using namespace engine;
    tile->runAction(Sequence::create(DelayTime::create(0.3),
                                     EaseBackOut::create(ScaleTo::create(0.5, 1.0f, 1.0f))));
}

}  // namespace

std::unique_ptr<LevelScreen> LevelScreen::create() { return screen::make<LevelScreen>(); }
std::unique_ptr<engine::Scene> LevelScreen::createScene() { return screen::sceneOf<LevelScreen>(); }

bool LevelScreen::init() {
    using namespace engine;
    Engine& e = Engine::current();

    // No music here; the volume reset undoes a mute left by the piano's or guitar's sound toggle.
    e.audio().stopBackgroundMusic();
    e.audio().setBackgroundMusicVolume(1);

    start = screen::startMenu(this, "LevelScreenBg.png");
    const screen::Scale& s = start.scale;
    const float sx = s.sx, sy = s.sy;

    title = screen::addSprite(this, "Level_Title.png", {502, 439}, s);

    for (int i = 1; i <= kTiles; ++i) tilePositions[i] = screen::scaled(kTilePositions[i], s);
    for (int i = 1; i <= kAnimals; ++i) animalPositions[i] = screen::scaled(kAnimalPositions[i], s);
    for (int i = 1; i <= kNotes; ++i) notePositions[i] = screen::scaled(kNotePositions[i], s);

    for (int i = 1; i <= kTiles; ++i) {
        tiles[i] = addChild(Sprite::create(numberedFile("Level_%d.png", i)), 0);
        tiles[i]->setScale(0, 0);
        tiles[i]->setPosition(tilePositions[i]);
        if (i <= kAnimals) {
            animals[i] = screen::addSpriteAt(this, numberedFile("Level_Animal_%d.png", i),
                                             animalPositions[i], s, 1);
            popIn(tiles[i]);
            animals[i]->runAction(RepeatForever::create(
                Sequence::create(DelayTime::create(randomDelay()), ScaleTo::create(0.3, 1.1f),
                                 RotateTo::create(1, -10), RotateTo::create(1, 10),
                                 RotateTo::create(1, 0), ScaleTo::create(0.3, 1.0f))));
        }
        if (i <= kNotes) {
            const Vec2 at = notePositions[i];
            notes[i] =
                screen::addSpriteAt(this, numberedFile("Level_Music_Notes_%d.png", i), at, s);
            // Drifts up while fading, then reappears in place.
            notes[i]->runAction(RepeatForever::create(Sequence::create(
                DelayTime::create(randomDelay()),
                Spawn::create(FadeTo::create(1, 0), MoveTo::create(1, Vec2{at.x, at.y - 20})),
                Place::create(at), DelayTime::create(1), FadeTo::create(0, 255))));
        }
    }

    nextButton =
        screen::addSpriteAt(this, "Level_NextButton.png", {1024 - 60 * sx, 421 * sy}, s, 10);
    prevButton = screen::addSpriteAt(this, "Level_PrevButton.png", {60 * sx, 421 * sy}, s, 10);
    prevButton->setOpacity(kDimmed);
    moreAppsButton =
        screen::addSpriteAt(this, "more-apps.png", {1024 - 60 * sx, 768 - 60 * sy}, s, 10);
    homeButton = screen::addSpriteAt(this, "Setting_2.png", {60 * sx, 768 - 60 * sy}, s, 10);

    // Coming back from an activity of the second page opens on that page.
    if (selLevel >= 5 && selLevel <= 8) showPage(2);

    screen::listenForOwnTouches(this);
    TouchOn();
    return true;
}

void LevelScreen::TouchOn() { screen::TouchOn(); }
void LevelScreen::TouchOff() { screen::TouchOff(); }

void LevelScreen::showPage(int page) {
    using namespace engine;
    Sprite* pressed = page == 2 ? nextButton : prevButton;
    Sprite* other = page == 2 ? prevButton : nextButton;
    other->setOpacity(kActive);
    pressed->setOpacity(kDimmed);
    // While this squash runs the button does not answer, so a quick second tap switches nothing.
    pressed->runAction(
        Sequence::create(ScaleTo::create(0.4, 0.95f, 1.05f), ScaleTo::create(0.4, 1.0f, 1.0f)));
    for (int i = 1; i <= kTiles; ++i) {
        tiles[i]->stopAllActions();
        tiles[i]->setScale(0);
    }
    const int first = (page - 1) * kTilesPerPage + 1;
    for (int i = first; i < first + kTilesPerPage; ++i) popIn(tiles[i]);
}

void LevelScreen::onTouchesBegan(const std::vector<engine::Touch>& touches) {
    const engine::Vec2 p = screen::firstTouchIn(this, touches);
    const auto answers = [&](engine::Sprite* button) {
        return screen::hits(button, p) && button->opacity() == kActive &&
               button->numberOfRunningActions() == 0;
    };
    if (screen::hits(moreAppsButton, p)) {
        screen::menuTap(this, moreAppsButton, &LevelScreen::MoreApp);
    } else if (screen::hits(homeButton, p)) {
        screen::menuTap(this, homeButton, &LevelScreen::redirectToMain);
    } else if (answers(nextButton)) {
        screen::playClick();
        showPage(2);
    } else if (answers(prevButton)) {
        screen::playClick();
        showPage(1);
    }

    // Hidden tiles have no area, so at most the shown tile under the finger answers.
    for (int i = 1; i <= kTiles; ++i) {
        if (!screen::hits(tiles[i], p)) continue;
        screen::selectionBurst(this, tilePositions[i]);
        whichLevel = i;
        selLevel = i;
        screen::menuTap(this, tiles[i], &LevelScreen::redirectToPlayArea);
    }
}

void LevelScreen::onTouchesMoved(const std::vector<engine::Touch>& touches) {
    screen::firstTouchIn(this, touches);
}
void LevelScreen::onTouchesEnded(const std::vector<engine::Touch>& touches) {
    screen::firstTouchIn(this, touches);
}

void LevelScreen::redirectToPlayArea() { screen::showLoadingScreen(); }

void LevelScreen::redirectToMain() { screen::leaveTo(kMainScreenCode); }

void LevelScreen::MoreApp() {
    TouchOn();
    openStorePage();
}

void LevelScreen::onKeyReleased(int keyCode) {
    if (keyCode != engine::kKeyBack) return;
    screen::stopForBack(this);
    redirectToMain();
}
