/*
 * Puts together the piano screen and sorts its taps. `init` lays out the board, keys, song buttons
 * and toggle in design units, then gives the frame a listener that leads to `onTouch`. That method
 * tries the song buttons first, then the keys and the toggle. A struck key passes `changeTexture`
 * along as the callback that puts the pictures back. Sprite arrays and position tables count from
 * 1, because `hitAt` returns 0 for no hit.
 */
#include "game/PianoView.h"

#include "game/NumberedFile.h"
#include "game/ScreenKit.h"

namespace {

const FrameRow kFrame{.background = "PianoView_Bg.png",
                      .onBackButton = {Stops::Effects, Stops::Music},
                      .onBarButton = {Stops::Effects, Stops::Music}};

// Sizes the position table and bounds the loops; `keys` has 15 slots with slot 0 unused, so 14 is
// the limit.
constexpr int kKeys = 8;
const KeyRow kKeyRow{"PainioView_Key%d.png", "PainioView_Key%d_2.png", "PianoView_Snd%d.mp3",
                     kKeys};
// Key 1 is the leftmost.
const engine::Vec2 kKeyAt[kKeys + 1] = {{},         {101, 276}, {217, 322}, {334, 280}, {452, 325},
                                        {570, 286}, {688, 327}, {804, 279}, {921, 320}};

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

std::unique_ptr<PianoView> PianoView::create(const ScreenEntry& row, GameState& state) {
    return kit::makeScreen<PianoView>(row, state);
}
std::unique_ptr<engine::Scene> PianoView::createScene(const ScreenEntry& row, GameState& state) {
    return kit::sceneOf(create(row, state));
}

bool PianoView::init(const ScreenEntry& row, GameState& /*state*/) {
    frame.setUp(this, row, kFrame);
    const kit::Scale& s = frame.scale;

    pianoBack = kit::addSprite(this, "PianoBack.png", kPianoBackAt, s);
    pianoFront = kit::addSprite(this, "PianoFront.png", kPianoFrontAt, s, kOverKeys);
    for (int i = 1; i <= kKeys; ++i)
        keys[i] = kit::addSprite(this, numberedFile(kKeyRow.image, i), kKeyAt[i], s);
    sound.sprite = kit::addSprite(this, sound.onImage, kToggleAt, s, kOverKeys);
    for (int j = 1; j <= kSongs; ++j)
        songButtons[j] =
            kit::addSprite(this, numberedFile(kSongImage, j), kSongAt[j], s, kOverKeys);

    frame.addCurtain();
    frame.keepKeysReady(kKeyRow);
    // The lambda holds a bare `this`, so it must not be called once the screen is gone.
    frame.listen([this](engine::Vec2 p) { onTouch(p); });
    kit::TouchOn();
    return true;
}

// Takes the whole array rather than the struck key, so one run covers several quick strikes.
void PianoView::changeTexture() { ActivityFrame::restoreKeys(keys, kKeyRow); }

void PianoView::onTouch(engine::Vec2 p) {
    // A song button sits on the front board over the keys: it takes the tap alone.
    if (const int j = kit::hitAt(songButtons, kSongs, p)) {
        // Button 3, for example, plays "song3lite.mp3".
        frame.songTap(songButtons[j], numberedFile(kSong, j));
        return;
    }

    // No return follows a strike, so a point inside both a key and the toggle works both; where
    // keys overlap, the lower number wins.
    if (const int i = kit::hitAt(keys, kKeys, p))
        frame.strikeKey(this, &PianoView::changeTexture, keys[i], i, kKeyRow);

    if (kit::hits(sound.sprite, p)) sound.flip(frame.scale);
}
