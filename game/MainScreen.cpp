#include "game/MainScreen.h"

#include <string>

#include "engine/core/actions.h"
#include "engine/core/engine.h"
#include "game/DemoComponents.h"
#include "game/HostCalls.h"
#include "game/ScreenFrame.h"
#include "game/globals.h"

namespace {

constexpr int kLevelScreenCode = 9;
constexpr int kTitlePieces = 5;
constexpr int kAnimals = 7;

// Design units, indexed from 1.
constexpr engine::Vec2 kAnimalPositions[] = {{},         {256, 318}, {871, 451}, {765, 668},
                                             {289, 627}, {413, 356}, {683, 325}, {112, 469}};
constexpr engine::Vec2 kTitlePositions[] = {{},         {580, 598}, {277, 455},
                                            {438, 527}, {588, 417}, {746, 502}};

}  // namespace

std::unique_ptr<MainScreen> MainScreen::create() { return screen::make<MainScreen>(); }
std::unique_ptr<engine::Scene> MainScreen::createScene() { return screen::sceneOf<MainScreen>(); }

bool MainScreen::init() {
    using namespace engine;
    Engine& e = Engine::current();

    // The level screen opens on its first page after a visit to the title.
    selLevel = 1;
    // Restart rather than resume: the title music always begins from the top.
    e.audio().stopBackgroundMusic();
    e.audio().playBackgroundMusic("bg_music.mp3", true);

    start = screen::startMenu(this, "MainScreen_Bg.png");
    const screen::Scale& s = start.scale;
    const float sx = s.sx, sy = s.sy;

    for (int i = 1; i <= kAnimals; ++i) animalPositions[i] = screen::scaled(kAnimalPositions[i], s);
    for (int i = 1; i <= kTitlePieces; ++i)
        titlePositions[i] = screen::scaled(kTitlePositions[i], s);

    for (int i = 1; i <= kAnimals; ++i) {
        if (i <= kTitlePieces) {
            titlePieces[i] = screen::addSpriteAt(this, numberedFile("MainScreen_Title_%d.png", i),
                                                 titlePositions[i], s);
            // A 6 s cycle in which piece i pulses at i seconds, so the pulse runs across the title.
            titlePieces[i]->runAction(RepeatForever::create(
                Sequence::create(DelayTime::create(i), ScaleTo::create(0.5, 1.1f),
                                 ScaleTo::create(0.5, 1.0f), DelayTime::create(kTitlePieces - i))));
        }
        animals[i] = screen::addSpriteAt(this, numberedFile("MainScreen_Animal_%d_%d.png", i, 1),
                                         animalPositions[i], s, 1);
        animals[i]->runAction(RepeatForever::create(
            Animate::create({numberedFile("MainScreen_Animal_%d_%d.png", i, 1),
                             numberedFile("MainScreen_Animal_%d_%d.png", i, 2)},
                            0.2)));
    }

    playButton = screen::addSprite(this, "MainScreen_PlayBtn.png", {525, 195}, s, 10);
    playButton->runAction(RepeatForever::create(
        Sequence::create(ScaleTo::create(0.5, 1.2f),
                         Spawn::create(ScaleTo::create(1, 1.0f), RotateBy::create(1, 360)),
                         DelayTime::create(0.5))));

    moreAppsButton =
        screen::addSpriteAt(this, "more-apps.png", {1024 - 60 * sx, 768 - 60 * sy}, s, 10);
    videoButton = screen::addSpriteAt(this, "videoBtn.png", {60 * sx, 768 - 60 * sy}, s, 10);

    screen::listenForOwnTouches(this);
    TouchOn();
    addDemoComponents(this);
    return true;
}

void MainScreen::TouchOn() { screen::TouchOn(); }
void MainScreen::TouchOff() { screen::TouchOff(); }

void MainScreen::onTouchesBegan(const std::vector<engine::Touch>& touches) {
    const engine::Vec2 p = screen::firstTouchIn(this, touches);
    if (screen::hits(moreAppsButton, p)) {
        screen::menuTap(this, moreAppsButton, &MainScreen::MoreApp);
    } else if (screen::hits(videoButton, p)) {
        screen::menuTap(this, videoButton, &MainScreen::showVideoAd);
    } else if (screen::hits(playButton, p)) {
        // Play answers with its burst instead of the click.
        screen::menuTap(this, playButton, &MainScreen::redirectToLevel, screen::ClickSound::None);
        screen::selectionBurst(this, playButton->position());
    }
}

void MainScreen::onTouchesMoved(const std::vector<engine::Touch>& touches) {
    screen::firstTouchIn(this, touches);
}
void MainScreen::onTouchesEnded(const std::vector<engine::Touch>& touches) {
    screen::firstTouchIn(this, touches);
}

// Input stays off: the fade to the loading screen switches it back on at its end.
void MainScreen::redirectToLevel() { screen::leaveTo(kLevelScreenCode); }

// Input goes back on before calling out, so the screen answers when the user returns.
void MainScreen::MoreApp() {
    TouchOn();
    openStorePage();
}

void MainScreen::showVideoAd() {
    TouchOn();
    callHostMethod("ApplovinInterstitial");
}

void MainScreen::onKeyReleased(int keyCode) {
    if (keyCode != engine::kKeyBack) return;
    // The music is left to the end of the application.
    screen::stopForBack(this);
    engine::Engine::current().stage().end();
}
