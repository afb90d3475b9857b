#include "game/LevelScreen.h"

#include <cstdio>
#include <string>

#include "engine/core/actions.h"
#include "engine/core/engine.h"
#include "engine/core/particles.h"
#include "game/HostCalls.h"
#include "game/Particle.h"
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

std::string numbered(const char* pattern, int n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, pattern, n);
    return buf;
}

// A whole number of seconds from 1 to 5, drawn once per sprite and kept for its life.
int randomDelay() { return static_cast<int>(engine::Engine::current().random().next32() % 5) + 1; }

void popIn(engine::Node* tile) {
    using namespace engine;
    tile->runAction(Sequence::create(DelayTime::create(0.3),
                                     EaseBackOut::create(ScaleTo::create(0.5, 1.0f, 1.0f))));
}

engine::Vec2 scaled(engine::Vec2 p, float sx, float sy) { return {p.x * sx, p.y * sy}; }

}  // namespace

std::unique_ptr<LevelScreen> LevelScreen::create() { return screen::make<LevelScreen>(); }
std::unique_ptr<engine::Scene> LevelScreen::createScene() { return screen::sceneOf<LevelScreen>(); }

bool LevelScreen::init() {
    using namespace engine;
    Engine& e = Engine::current();

    // No music here; the volume reset undoes a mute left by the piano's or guitar's sound toggle.
    e.audio().stopBackgroundMusic();
    e.audio().setBackgroundMusicVolume(1);

    screen::listenForKeys(this, [this](int keyCode) { onKeyReleased(keyCode); });
    const screen::Scale s = screen::scaleFactors();
    sx = s.sx;
    sy = s.sy;
    savg = s.savg;
    particle = addChild(Particle::create(), 100);

    background = addChild(Sprite::create("LevelScreenBg.png"), 0);
    background->setScale(sx, sy);
    background->setPosition(512 * sx, 384 * sy);

    auto dust = ParticleSystem::create("backDustyParticles.plist");
    dust->setPosition(background->position());
    addChild(std::move(dust), 0);

    title = addChild(Sprite::create("Level_Title.png"), 0);
    title->setScale(sx, sy);
    title->setPosition(502 * sx, 439 * sy);

    for (int i = 1; i <= kTiles; ++i) tilePositions[i] = scaled(kTilePositions[i], sx, sy);
    for (int i = 1; i <= kAnimals; ++i) animalPositions[i] = scaled(kAnimalPositions[i], sx, sy);
    for (int i = 1; i <= kNotes; ++i) notePositions[i] = scaled(kNotePositions[i], sx, sy);

    for (int i = 1; i <= kTiles; ++i) {
        tiles[i] = addChild(Sprite::create(numbered("Level_%d.png", i)), 0);
        tiles[i]->setScale(0, 0);
        tiles[i]->setPosition(tilePositions[i]);
        if (i <= kAnimals) {
            animals[i] = addChild(Sprite::create(numbered("Level_Animal_%d.png", i)), 1);
            animals[i]->setScale(sx, sy);
            animals[i]->setPosition(animalPositions[i]);
            popIn(tiles[i]);
            animals[i]->runAction(RepeatForever::create(
                Sequence::create(DelayTime::create(randomDelay()), ScaleTo::create(0.3, 1.1f),
                                 RotateTo::create(1, -10), RotateTo::create(1, 10),
                                 RotateTo::create(1, 0), ScaleTo::create(0.3, 1.0f))));
        }
        if (i <= kNotes) {
            const Vec2 at = notePositions[i];
            notes[i] = addChild(Sprite::create(numbered("Level_Music_Notes_%d.png", i)), 0);
            notes[i]->setScale(sx, sy);
            notes[i]->setPosition(at);
            // Drifts up while fading, then reappears in place.
            notes[i]->runAction(RepeatForever::create(Sequence::create(
                DelayTime::create(randomDelay()),
                Spawn::create(FadeTo::create(1, 0), MoveTo::create(1, Vec2{at.x, at.y - 20})),
                Place::create(at), DelayTime::create(1), FadeTo::create(0, 255))));
        }
    }

    nextButton = addChild(Sprite::create("Level_NextButton.png"), 10);
    nextButton->setPosition(1024 - 60 * sx, 421 * sy);
    nextButton->setScale(sx, sy);

    prevButton = addChild(Sprite::create("Level_PrevButton.png"), 10);
    prevButton->setPosition(60 * sx, 421 * sy);
    prevButton->setScale(sx, sy);
    prevButton->setOpacity(kDimmed);

    moreAppsButton = addChild(Sprite::create("more-apps.png"), 10);
    moreAppsButton->setPosition(1024 - 60 * sx, 768 - 60 * sy);
    moreAppsButton->setScale(sx, sy);

    homeButton = addChild(Sprite::create("Setting_2.png"), 10);
    homeButton->setPosition(60 * sx, 768 - 60 * sy);
    homeButton->setScale(sx, sy);

    // Coming back from an activity of the second page opens on that page.
    if (selLevel >= 5 && selLevel <= 8) showPage(2);

    screen::listenForTouches(this, {[this](const std::vector<Touch>& t) { onTouchesBegan(t); },
                                    [this](const std::vector<Touch>& t) { onTouchesMoved(t); },
                                    [this](const std::vector<Touch>& t) { onTouchesEnded(t); }});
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
        auto burst = engine::ParticleSystem::create("mapSelection.plist");
        burst->setPosition(tilePositions[i]);
        burst->setDuration(0.5f);
        addChild(std::move(burst), 0);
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
