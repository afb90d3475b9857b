/*
 * Builds and runs the controls the activity screens have in common. begin stores the screen, the
 * bar, the slot, the frame row and the scale factors, and the later steps read them, so it has to
 * run first. A touch goes from the listener set in listen to handleControls, which may stop sounds
 * and navigate, and then to the screen's own content if it was not consumed. That content calls
 * back into soundTap, songTap or soundKey for the burst, sound and pop. Held sounds and pictures
 * gather in two vectors that live as long as the frame.
 */
#include "game/ActivityFrame.h"

#include <string>

#include "engine/core/actions.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "game/Navigation.h"
#include "game/NumberedFile.h"

namespace {

const char* const kInstrumentButton = "InstrumentLevelBtn%d.png";
const char* const kLearningButton = "LevelsBtn%d.png";

// Bar button places, design units; slot 0 unused.
const engine::Vec2 kBarButtonAt[5] = {{}, {571, 691}, {696, 691}, {817, 691}, {942, 691}};

const engine::Vec2 kBackButtonAt{70, 702};

// Curtain halves: where they start, and how far they slide (screen units, on purpose not scaled,
// so the halves leave the stage whatever the window).
const engine::Vec2 kCurtainAt[3] = {{}, {262, 383}, {768, 383}};
constexpr float kCurtainSlide = 1200;
// Shared by the slide and the sound timer, so both start together; the halves come to rest 3.5 s
// after addCurtain.
constexpr float kCurtainWait = 0.5f;
constexpr float kCurtainOpening = 3.0f;
// Above activity items at z-order 0 or 1, yet below the particle layer at 100, so bursts still
// show while the curtain is closed.
constexpr int kCurtainZ = 10;

}  // namespace

// The flag flips first and the rest follows from it: from the initial false, the first tap sets
// true, volume 0 and offImage.
void MusicToggle::flip(const kit::Scale& scale) {
    auto& audio = engine::Engine::current().audio();
    soundOff = !soundOff;
    audio.setBackgroundMusicVolume(soundOff ? 0.0f : 1.0f);
    sprite->setTexture(soundOff ? offImage : onImage);
    kit::buttonPop(sprite, scale.sx, scale.sy);
}

void ActivityFrame::begin(engine::Layer* screen, const ScreenEntry& self, const FrameRow& row) {
    screen_ = screen;
    row_ = row;
    bar_ = self.bar;
    ownSlot_ = self.slot;
    auto addParticles = [this] {
        particles = screen_->addChild(Particle::create(), kit::kParticleZ);
    };
    // Creating the layer does not read scale, so it can come before the factors are known.
    if (row_.particleLayerFirst) addParticles();
    kit::listenForKeys(screen_, [this](int code) { onBackKey(code); });
    scale = kit::scaleFactors();
    if (!row_.particleLayerFirst) addParticles();
}

void ActivityFrame::setUp(engine::Layer* screen, const ScreenEntry& self, const FrameRow& row) {
    begin(screen, self, row);
    addBackground();
    addControls();
}

void ActivityFrame::addBackground() {
    background = kit::addSprite(screen_, row_.background, {512, 384}, scale);
}

void ActivityFrame::addControls() {
    keepSoundReady("buttons.mp3");
    backButton = kit::addSprite(screen_, "Back.png", kBackButtonAt, scale);
    // Without a bar the four slots stay null, and handleControls still passes them to kit::hits.
    if (bar_ == SwitcherBar::None) return;
    const char* pattern = bar_ == SwitcherBar::Instrument ? kInstrumentButton : kLearningButton;
    for (int i = 1; i <= 4; ++i)
        switcherButtons[i] =
            kit::addSprite(screen_, numberedFile(pattern, i), kBarButtonAt[i], scale);
}

void ActivityFrame::addCurtain() {
    using namespace engine;
    for (int k = 1; k <= 2; ++k)
        curtain[k] = kit::addSprite(screen_, numberedFile("Curtain_%d.png", k), kCurtainAt[k],
                                    scale, kCurtainZ);
    // Both targets start from the placed, already scaled positions: at scale 1 the left half
    // slides from x 262 to -938 and the right from 768 to 1968, with y unchanged.
    const Vec2 left = curtain[1]->position();
    const Vec2 right = curtain[2]->position();
    curtain[1]->runAction(
        Sequence::create(DelayTime::create(kCurtainWait),
                         MoveTo::create(kCurtainOpening, Vec2{left.x - kCurtainSlide, left.y})));
    curtain[2]->runAction(
        Sequence::create(DelayTime::create(kCurtainWait),
                         MoveTo::create(kCurtainOpening, Vec2{right.x + kCurtainSlide, right.y})));
    // On the screen itself, so that the Back key's cancelling of the screen's timers covers it.
    screen_->scheduleOnce([] { EntrySound(); }, kCurtainWait, "EntrySound");
    keepSoundReady("Curtain Open.mp3");
}

void ActivityFrame::listen(std::function<void(engine::Vec2)> content) {
    kit::TouchHandlers h;
    h.began = [this, content = std::move(content)](const std::vector<engine::Touch>& touches) {
        const engine::Vec2 p = kit::firstTouchIn(screen_, touches);
        // The controls are tested first, so a Back button lying over an activity item wins the
        // touch.
        if (handleControls(p)) return;
        if (content) content(p);
    };
    h.moved = [](const std::vector<engine::Touch>&) {};
    h.ended = [](const std::vector<engine::Touch>&) {};
    kit::listenForTouches(screen_, std::move(h));
}

bool ActivityFrame::handleControls(engine::Vec2 p) {
    if (kit::hits(backButton, p)) {
        // Sounds stop before the click plays; the other way round, stopping the effects could cut
        // the click off.
        stop(row_.onBackButton);
        kit::playClick();
        kit::buttonPop(backButton, scale.sx, scale.sy);
        navigation::leaveTo(RouterCode::LevelScreen);
        return true;
    }
    for (int i = 1; i <= 4; ++i) {
        engine::Sprite* button = switcherButtons[i];
        if (!kit::hits(button, p)) continue;
        stop(row_.onBarButton);
        kit::playClick();
        kit::buttonPop(button, scale.sx, scale.sy);
        // The screen's own slot clicks and pops but goes nowhere, and its touch is consumed. A
        // sibling's slot returns false, so listen still passes the same point to the content.
        if (i == ownSlot_) return true;
        navigation::switchTo(bar_, i);
        return false;
    }
    return false;
}

// Unlike the Back button, the key does not consult the row's stop list and gives no click or pop.
void ActivityFrame::onBackKey(int keyCode) {
    if (keyCode != engine::kKeyBack) return;
    navigation::stopForBack(screen_);
    navigation::leaveTo(RouterCode::LevelScreen);
}

void ActivityFrame::burstAt(engine::Vec2 at) {
    if (particles) particles->showParticle(at, false, 0);
}

void ActivityFrame::soundTap(engine::Sprite* item, const std::string& effect, TapMotion motion) {
    auto& audio = engine::Engine::current().audio();
    burstAt(item->position());
    // Must precede playEffect, or it would silence the new sound too.
    audio.stopAllEffects();
    audio.playEffect(effect);
    // Has to come before the pop, which it would otherwise cancel.
    if (motion == TapMotion::Stop) item->stopAllActions();
    kit::buttonPop(item, scale.sx, scale.sy);
}

// Replaces only the music; effects already sounding play on.
void ActivityFrame::songTap(engine::Sprite* button, const std::string& song) {
    auto& audio = engine::Engine::current().audio();
    burstAt(button->position());
    audio.stopBackgroundMusic();
    audio.playBackgroundMusic(song, true);
    kit::buttonPop(button, scale.sx, scale.sy);
}

void ActivityFrame::soundKey(engine::Sprite* key, int i, const KeyRow& row) {
    soundTap(key, numberedFile(row.sound, i));
    key->setTexture(numberedFile(row.struckImage, i));
}

// Resets every key, struck or not. Slot 0 is never read, so the array needs count + 1 entries.
void ActivityFrame::restoreKeys(engine::Sprite* const* keys, const KeyRow& row) {
    for (int i = 1; i <= row.count; ++i) keys[i]->setTexture(numberedFile(row.image, i));
}

void ActivityFrame::keepSoundReady(const std::string& file) {
    keptSounds_.push_back(engine::Engine::current().audio().holdEffect(file));
}

void ActivityFrame::keepSoundsReady(const char* pattern, int count) {
    for (int i = 1; i <= count; ++i) keepSoundReady(numberedFile(pattern, i));
}

void ActivityFrame::keepPicturesReady(const char* pattern, int count) {
    auto& images = engine::Engine::current().images();
    // Each shared pointer keeps its decoded image alive until the frame is destroyed.
    for (int i = 1; i <= count; ++i) keptPictures_.push_back(images.get(numberedFile(pattern, i)));
}

void ActivityFrame::keepKeysReady(const KeyRow& row) {
    keepSoundsReady(row.sound, row.count);
    keepPicturesReady(row.struckImage, row.count);
}

void ActivityFrame::EntrySound() {
    engine::Engine::current().audio().playEffect("Curtain Open.mp3");
}

// Follows the list's order, so {Music, Effects} ends the music first; an empty list stops nothing.
void ActivityFrame::stop(const std::vector<Stops>& what) {
    auto& audio = engine::Engine::current().audio();
    for (Stops s : what) {
        if (s == Stops::Effects)
            audio.stopAllEffects();
        else
            audio.stopBackgroundMusic();
    }
}
