/*
 * Builds the level menu and turns taps into routes. init places every sprite once; after that,
 * changing page only rescales tiles and swaps the opacity of the two arrow buttons. A tap on a
 * tile stores its number in the shared GameState and hands over to the loading screen, which reads
 * the route from there. Other buttons go through navigation::menuTap with a member function to
 * run, or call showPage directly. Positions are scaled to the window during init, so later code
 * must not scale them again.
 */
#include "game/LevelScreen.h"

#include <cstdint>
#include <string>

#include "engine/core/actions.h"
#include "engine/core/engine.h"
#include "game/GameState.h"
#include "game/HostCalls.h"
#include "game/Navigation.h"
#include "game/NumberedFile.h"
#include "game/Routes.h"
#include "game/ScreenKit.h"

namespace {

constexpr int kTiles = 8;
constexpr int kTilesPerPage = 4;
constexpr int kAnimals = 4;
constexpr int kNotes = 5;

// The arrows' opacity doubles as the page state: only a button at exactly 255 answers a tap, and
// the dimmed one belongs to the page being shown.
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

// Expects a tile at scale 0. It stays hidden for 0.3 s and then grows for 0.5 s, passing its full
// size slightly before settling, so the tile is at rest after 0.8 s.
void popIn(engine::Node* tile) {
    using namespace engine;
    tile->runAction(Sequence::create(DelayTime::create(0.3),
                                     EaseBackOut::create(ScaleTo::create(0.5, 1.0f, 1.0f))));
}

}  // namespace

std::unique_ptr<LevelScreen> LevelScreen::create(const ScreenEntry& row, GameState& state) {
    return kit::makeScreen<LevelScreen>(row, state);
}
std::unique_ptr<engine::Scene> LevelScreen::createScene(const ScreenEntry& row, GameState& state) {
    return kit::sceneOf(create(row, state));
}

bool LevelScreen::init(const ScreenEntry& /*row*/, GameState& state) {
    using namespace engine;
    state_ = &state;
    Engine& e = Engine::current();

    // No music here; the volume reset undoes a mute left by the piano's or guitar's sound toggle.
    e.audio().stopBackgroundMusic();
    e.audio().setBackgroundMusicVolume(1);

    frame.begin(this, "LevelScreenBg.png");
    const kit::Scale& s = frame.scale;
    const float sx = s.sx, sy = s.sy;

    title = kit::addSprite(this, "Level_Title.png", {502, 439}, s);

    for (int i = 1; i <= kTiles; ++i) tilePositions[i] = kit::scaled(kTilePositions[i], s);
    for (int i = 1; i <= kAnimals; ++i) animalPositions[i] = kit::scaled(kAnimalPositions[i], s);
    for (int i = 1; i <= kNotes; ++i) notePositions[i] = kit::scaled(kNotePositions[i], s);

    // One loop serves three sets of different sizes: all eight tiles, the first four animals and
    // the first five notes. Only tiles 1 to 4 pop in here, which makes page 1 the default.
    for (int i = 1; i <= kTiles; ++i) {
        tiles[i] = addChild(Sprite::create(numberedFile("Level_%d.png", i)), 0);
        // Scale 0 both hides a tile and keeps it from being tapped until popIn enlarges it.
        tiles[i]->setScale(0, 0);
        tiles[i]->setPosition(tilePositions[i]);
        if (i <= kAnimals) {
            animals[i] = kit::addSpriteAt(this, numberedFile("Level_Animal_%d.png", i),
                                          animalPositions[i], s, 1);
            popIn(tiles[i]);
            // The moves take 0.3 + 1 + 1 + 1 + 0.3 = 3.6 s, so an animal that drew a delay of 2
            // repeats every 5.6 s. Separate draws keep the animals from moving in step.
            animals[i]->runAction(RepeatForever::create(
                Sequence::create(DelayTime::create(randomDelay()), ScaleTo::create(0.3, 1.1f),
                                 RotateTo::create(1, -10), RotateTo::create(1, 10),
                                 RotateTo::create(1, 0), ScaleTo::create(0.3, 1.0f))));
        }
        if (i <= kNotes) {
            // Kept for Place, which undoes the 20-unit move while the note's opacity is 0, so the
            // jump back is not seen.
            const Vec2 at = notePositions[i];
            notes[i] = kit::addSpriteAt(this, numberedFile("Level_Music_Notes_%d.png", i), at, s);
            // Drifts up while fading, then reappears in place.
            notes[i]->runAction(RepeatForever::create(Sequence::create(
                DelayTime::create(randomDelay()),
                Spawn::create(FadeTo::create(1, 0), MoveTo::create(1, Vec2{at.x, at.y - 20})),
                Place::create(at), DelayTime::create(1), FadeTo::create(0, 255))));
        }
    }

    nextButton = kit::addSpriteAt(this, "Level_NextButton.png", {1024 - 60 * sx, 421 * sy}, s, 10);
    prevButton = kit::addSpriteAt(this, "Level_PrevButton.png", {60 * sx, 421 * sy}, s, 10);
    // Matches the default page 1; showPage(2) swaps the two opacities.
    prevButton->setOpacity(kDimmed);
    moreAppsButton =
        kit::addSpriteAt(this, "more-apps.png", {1024 - 60 * sx, 768 - 60 * sy}, s, 10);
    homeButton = kit::addSpriteAt(this, "Setting_2.png", {60 * sx, 768 - 60 * sy}, s, 10);

    // Coming back from an activity of the second page opens on that page.
    if (state.selLevel >= 5 && state.selLevel <= 8) showPage(2);

    kit::listenForOwnTouches(this);
    TouchOn();
    return true;
}

void LevelScreen::TouchOn() { kit::TouchOn(); }
void LevelScreen::TouchOff() { kit::TouchOff(); }

// Expects 1 or 2. Also called from init, where it cancels the pop-ins just started for page 1.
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
        // Stop first: a pop-in still waiting or growing would otherwise bring back a tile of the
        // page being left.
        tiles[i]->stopAllActions();
        tiles[i]->setScale(0);
    }
    // Page 1 gives 0 * 4 + 1 = 1, so tiles 1 to 4; page 2 gives 1 * 4 + 1 = 5, so tiles 5 to 8.
    const int first = (page - 1) * kTilesPerPage + 1;
    for (int i = first; i < first + kTilesPerPage; ++i) popIn(tiles[i]);
}

void LevelScreen::onTouchesBegan(const std::vector<engine::Touch>& touches) {
    const engine::Vec2 p = kit::firstTouchIn(this, touches);
    // A page button must be under the finger, lit and at rest; the dimmed one would only reopen
    // the current page.
    const auto answers = [&](engine::Sprite* button) {
        return kit::hits(button, p) && button->opacity() == kActive &&
               button->numberOfRunningActions() == 0;
    };
    if (kit::hits(moreAppsButton, p)) {
        navigation::menuTap(this, moreAppsButton, &LevelScreen::MoreApp);
    } else if (kit::hits(homeButton, p)) {
        navigation::menuTap(this, homeButton, &LevelScreen::redirectToMain);
    } else if (answers(nextButton)) {
        kit::playClick();
        // This leaves every tile at scale 0, so the loop below cannot also take the same tap as a
        // tile choice.
        showPage(2);
    } else if (answers(prevButton)) {
        kit::playClick();
        showPage(1);
    }

    // Hidden tiles have no area, so at most the shown tile under the finger answers.
    for (int i = 1; i <= kTiles; ++i) {
        if (!kit::hits(tiles[i], p)) continue;
        frame.selectionBurst(tilePositions[i]);
        // Both values are set before the redirect is requested, because the loading screen routes
        // by whichLevel. Tile 6 stores 6 in each: whichLevel picks the activity, and selLevel
        // makes the next visit open on page 2.
        state_->whichLevel = static_cast<RouterCode>(i);
        state_->selLevel = i;
        navigation::menuTap(this, tiles[i], &LevelScreen::redirectToPlayArea);
    }
}

// A tap is a touch's start: moving and lifting the finger do nothing.
void LevelScreen::onTouchesMoved(const std::vector<engine::Touch>&) {}
void LevelScreen::onTouchesEnded(const std::vector<engine::Touch>&) {}

// Passes no route: the loading screen takes it from whichLevel, which the tile tap has set.
void LevelScreen::redirectToPlayArea() { navigation::showLoadingScreen(); }

void LevelScreen::redirectToMain() { navigation::leaveTo(RouterCode::MainScreen); }

void LevelScreen::MoreApp() {
    // The menu stays up behind the store page, so touch input is switched on here rather than by a
    // new screen.
    TouchOn();
    openStorePage();
}

void LevelScreen::onKeyReleased(int keyCode) {
    if (keyCode != engine::kKeyBack) return;
    // Back calls redirectToMain directly instead of through menuTap, so the stop has to come
    // first.
    navigation::stopForBack(this);
    redirectToMain();
}
