#include "game/PianoView.h"

#include "engine/core/engine.h"
#include "game/ScreenFrame.h"

namespace {

const FrameRow kFrame{.bar = SwitcherBar::Instrument,
                      .ownIndex = 1,
                      .background = "PianoView_Bg.png",
                      .onBackButton = {Stops::Effects, Stops::Music},
                      .onBarButton = {Stops::Effects, Stops::Music}};

const char* const kKeyImage = "PainioView_Key%d.png";
const char* const kKeyPressedImage = "PainioView_Key%d_2.png";
const char* const kKeySound = "PianoView_Snd%d.mp3";
constexpr int kKeys = 8;
// Key 1 is the leftmost.
const engine::Vec2 kKeyAt[kKeys + 1] = {{},         {101, 276}, {217, 322}, {334, 280}, {452, 325},
                                        {570, 286}, {688, 327}, {804, 279}, {921, 320}};
// Long enough to see the key go down, short enough to be back before the next tap of a child.
constexpr float kKeyRestore = 0.2f;

const char* const kSongImage = "PainoView_BGmusicBtn%d.png";
const char* const kSong = "song%dlite.mp3";
constexpr int kSongs = 6;
const engine::Vec2 kSongAt[kSongs + 1] = {{},         {511, 520}, {637, 518}, {328, 426},
                                          {449, 424}, {571, 424}, {693, 423}};

const engine::Vec2 kPianoBackAt{517, 340};
const engine::Vec2 kPianoFrontAt{513, 455};
const engine::Vec2 kToggleAt{383, 523};

// The front board and the buttons on it lie over the keys.
constexpr int kOverKeys = 1;

}  // namespace

std::unique_ptr<PianoView> PianoView::create() { return screen::make<PianoView>(); }
std::unique_ptr<engine::Scene> PianoView::createScene() { return screen::sceneOf<PianoView>(); }

bool PianoView::init() {
    using engine::Sprite;
    frame.begin(this, kFrame);
    frame.addBackground();
    frame.addControls();
    const float sx = frame.scale.sx, sy = frame.scale.sy;

    pianoBack = addChild(Sprite::create("PianoBack.png"), 0);
    pianoBack->setScale(sx, sy);
    pianoBack->setPosition(kPianoBackAt.x * sx, kPianoBackAt.y * sy);
    pianoFront = addChild(Sprite::create("PianoFront.png"), kOverKeys);
    pianoFront->setScale(sx, sy);
    pianoFront->setPosition(kPianoFrontAt.x * sx, kPianoFrontAt.y * sy);

    for (int i = 1; i <= kKeys; ++i) {
        keys[i] = addChild(Sprite::create(numberedFile(kKeyImage, i)), 0);
        keys[i]->setScale(sx, sy);
    }
    for (int i = 1; i <= kKeys; ++i) keys[i]->setPosition(kKeyAt[i].x * sx, kKeyAt[i].y * sy);

    sound.sprite = addChild(Sprite::create(sound.onImage), kOverKeys);
    sound.sprite->setScale(sx, sy);
    sound.sprite->setPosition(kToggleAt.x * sx, kToggleAt.y * sy);

    for (int j = 1; j <= kSongs; ++j) {
        songButtons[j] = addChild(Sprite::create(numberedFile(kSongImage, j)), kOverKeys);
        songButtons[j]->setScale(sx, sy);
    }
    for (int j = 1; j <= kSongs; ++j)
        songButtons[j]->setPosition(kSongAt[j].x * sx, kSongAt[j].y * sy);

    frame.addCurtain();
    frame.finish([this](engine::Vec2 p) { onTouch(p); });
    return true;
}

void PianoView::changeTexture() {
    for (int i = 1; i <= kKeys; ++i) keys[i]->setTexture(numberedFile(kKeyImage, i));
}

void PianoView::onTouch(engine::Vec2 p) {
    auto& audio = engine::Engine::current().audio();
    const float sx = frame.scale.sx, sy = frame.scale.sy;

    // A song button sits on the front board over the keys: it takes the tap alone.
    for (int j = 1; j <= kSongs; ++j) {
        if (!songButtons[j]->boundingBox().contains(p)) continue;
        frame.burstAt(songButtons[j]->position());
        audio.stopBackgroundMusic();
        audio.playBackgroundMusic(numberedFile(kSong, j), true);
        screen::buttonPop(songButtons[j], sx, sy);
        return;
    }

    for (int i = 1; i <= kKeys; ++i) {
        if (!keys[i]->boundingBox().contains(p)) continue;
        frame.burstAt(keys[i]->position());
        // One note at a time.
        audio.stopAllEffects();
        keys[i]->setTexture(numberedFile(kKeyPressedImage, i));
        audio.playEffect(numberedFile(kKeySound, i));
        // Keyed by the callback: a pending restore keeps its time and brings back every key.
        scheduleOnce(&PianoView::changeTexture, kKeyRestore);
        screen::buttonPop(keys[i], sx, sy);
        break;
    }

    if (sound.sprite->boundingBox().contains(p)) sound.flip(frame.scale);
}
