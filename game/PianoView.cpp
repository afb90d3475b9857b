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
    frame.setUp(this, kFrame);
    const screen::Scale& s = frame.scale;

    pianoBack = screen::addSprite(this, "PianoBack.png", kPianoBackAt, s);
    pianoFront = screen::addSprite(this, "PianoFront.png", kPianoFrontAt, s, kOverKeys);
    for (int i = 1; i <= kKeys; ++i)
        keys[i] = screen::addSprite(this, numberedFile(kKeyImage, i), kKeyAt[i], s);
    sound.sprite = screen::addSprite(this, sound.onImage, kToggleAt, s, kOverKeys);
    for (int j = 1; j <= kSongs; ++j)
        songButtons[j] =
            screen::addSprite(this, numberedFile(kSongImage, j), kSongAt[j], s, kOverKeys);

    frame.addCurtain();
    frame.keepSoundsReady(kKeySound, kKeys);
    frame.keepPicturesReady(kKeyPressedImage, kKeys);
    frame.finish([this](engine::Vec2 p) { onTouch(p); });
    return true;
}

void PianoView::changeTexture() {
    for (int i = 1; i <= kKeys; ++i) keys[i]->setTexture(numberedFile(kKeyImage, i));
}

void PianoView::onTouch(engine::Vec2 p) {
    // A song button sits on the front board over the keys: it takes the tap alone.
    if (const int j = screen::hitAt(songButtons, kSongs, p)) {
        frame.songTap(songButtons[j], numberedFile(kSong, j));
        return;
    }

    if (const int i = screen::hitAt(keys, kKeys, p)) {
        auto& audio = engine::Engine::current().audio();
        frame.burstAt(keys[i]->position());
        // One note at a time.
        audio.stopAllEffects();
        keys[i]->setTexture(numberedFile(kKeyPressedImage, i));
        audio.playEffect(numberedFile(kKeySound, i));
        // Keyed by the callback: a pending restore keeps its time and brings back every key.
        scheduleOnce(&PianoView::changeTexture, kKeyRestore);
        screen::buttonPop(keys[i], frame.scale.sx, frame.scale.sy);
    }

    if (screen::hits(sound.sprite, p)) sound.flip(frame.scale);
}
