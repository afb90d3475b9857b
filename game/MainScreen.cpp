#include "game/MainScreen.h"

#include <string>

#include "engine/core/actions.h"
#include "engine/core/engine.h"
#include "game/DemoComponents.h"
#include "game/GameState.h"
#include "game/HostCalls.h"
#include "game/Navigation.h"
#include "game/NumberedFile.h"
#include "game/Routes.h"
#include "game/ScreenKit.h"

namespace {

constexpr int kTitlePieces = 5;
constexpr int kAnimals = 7;

// Design units, indexed from 1.
constexpr engine::Vec2 kAnimalPositions[] = {{},         {256, 318}, {871, 451}, {765, 668},
                                             {289, 627}, {413, 356}, {683, 325}, {112, 469}};
constexpr engine::Vec2 kTitlePositions[] = {{},         {580, 598}, {277, 455},
                                            {438, 527}, {588, 417}, {746, 502}};

}  // namespace

std::unique_ptr<MainScreen> MainScreen::create(const ScreenEntry& row, GameState& state) {
    return kit::makeScreen<MainScreen>(row, state);
}
std::unique_ptr<engine::Scene> MainScreen::createScene(const ScreenEntry& row, GameState& state) {
    return kit::sceneOf(create(row, state));
}

bool MainScreen::init(const ScreenEntry& /*row*/, GameState& state) {
    using namespace engine;
    Engine& e = Engine::current();

    // The level screen opens on its first page after a visit to the title.
    state.selLevel = 1;
    // Restart rather than resume: the title music always begins from the top.
    e.audio().stopBackgroundMusic();
    e.audio().playBackgroundMusic("bg_music.mp3", true);

    frame.begin(this, "MainScreen_Bg.png");
    const kit::Scale& s = frame.scale;
    const float sx = s.sx, sy = s.sy;

    for (int i = 1; i <= kAnimals; ++i) animalPositions[i] = kit::scaled(kAnimalPositions[i], s);
    for (int i = 1; i <= kTitlePieces; ++i) titlePositions[i] = kit::scaled(kTitlePositions[i], s);

    for (int i = 1; i <= kAnimals; ++i) {
        if (i <= kTitlePieces) {
            titlePieces[i] = kit::addSpriteAt(this, numberedFile("MainScreen_Title_%d.png", i),
                                              titlePositions[i], s);
            // A 6 s cycle in which piece i pulses at i seconds, so the pulse runs across the title.
            titlePieces[i]->runAction(RepeatForever::create(
                Sequence::create(DelayTime::create(i), ScaleTo::create(0.5, 1.1f),
                                 ScaleTo::create(0.5, 1.0f), DelayTime::create(kTitlePieces - i))));
        }
        animals[i] = kit::addSpriteAt(this, numberedFile("MainScreen_Animal_%d_%d.png", i, 1),
                                      animalPositions[i], s, 1);
        animals[i]->runAction(RepeatForever::create(
            Animate::create({numberedFile("MainScreen_Animal_%d_%d.png", i, 1),
                             numberedFile("MainScreen_Animal_%d_%d.png", i, 2)},
                            0.2)));
    }

    playButton = kit::addSprite(this, "MainScreen_PlayBtn.png", {525, 195}, s, 10);
    playButton->runAction(RepeatForever::create(
        Sequence::create(ScaleTo::create(0.5, 1.2f),
                         Spawn::create(ScaleTo::create(1, 1.0f), RotateBy::create(1, 360)),
                         DelayTime::create(0.5))));

    moreAppsButton =
        kit::addSpriteAt(this, "more-apps.png", {1024 - 60 * sx, 768 - 60 * sy}, s, 10);
    videoButton = kit::addSpriteAt(this, "videoBtn.png", {60 * sx, 768 - 60 * sy}, s, 10);

    kit::listenForOwnTouches(this);
    TouchOn();
    addDemoComponents(this);
    return true;
}

void MainScreen::TouchOn() { kit::TouchOn(); }
void MainScreen::TouchOff() { kit::TouchOff(); }

void MainScreen::onTouchesBegan(const std::vector<engine::Touch>& touches) {
    const engine::Vec2 p = kit::firstTouchIn(this, touches);
    if (kit::hits(moreAppsButton, p)) {
        navigation::menuTap(this, moreAppsButton, &MainScreen::MoreApp);
    } else if (kit::hits(videoButton, p)) {
        navigation::menuTap(this, videoButton, &MainScreen::showVideoAd);
    } else if (kit::hits(playButton, p)) {
        // Play answers with its burst instead of the click.
        navigation::menuTap(this, playButton, &MainScreen::redirectToLevel,
                            navigation::ClickSound::None);
        frame.selectionBurst(playButton->position());
    }
}

// A tap is a touch's start: moving and lifting the finger do nothing.
void MainScreen::onTouchesMoved(const std::vector<engine::Touch>&) {}
void MainScreen::onTouchesEnded(const std::vector<engine::Touch>&) {}

// Input stays off: the fade to the loading screen switches it back on at its end.
void MainScreen::redirectToLevel() { navigation::leaveTo(RouterCode::LevelScreen); }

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
    navigation::stopForBack(this);
    engine::Engine::current().stage().end();
}
