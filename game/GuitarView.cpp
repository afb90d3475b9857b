#include "game/GuitarView.h"

#include "engine/core/engine.h"
#include "game/ScreenFrame.h"

namespace {

const FrameRow kFrame{.bar = SwitcherBar::Instrument,
                      .ownIndex = 4,
                      .background = "GuitarView_Bg.png",
                      .onBackButton = {Stops::Effects, Stops::Music},
                      .onBarButton = {Stops::Effects, Stops::Music},
                      .particleLayerFirst = true};

constexpr int kNotes = 8;
// A note's name is its picture and its sound: "%s.png", "%s.mp3". Notes 1..4 lie left of the
// guitar, 5..8 right of it.
const char* const kNoteName[kNotes + 1] = {"", "Do", "Re", "Mi", "Fa", "Ti", "La", "Sal", "Do2"};
const engine::Vec2 kNoteAt[kNotes + 1] = {{},         {276, 534}, {169, 415},
                                          {176, 268}, {326, 137}, {740, 560},
                                          {643, 478}, {580, 205}, {690, 146}};

const char* const kSongImage = "GuitarMusicBtn%d.png";
const char* const kSong = "guitar_song_%d.mp3";
constexpr int kSongs = 3;
const engine::Vec2 kSongAt[kSongs + 1] = {{}, {730, 328}, {853, 329}, {972, 329}};

const char* const kWireImage = "Guitar_Wire%d.png";
constexpr int kWires = 6;
const engine::Vec2 kWireAt[kWires + 1] = {{},         {409, 405}, {409, 355}, {409, 306},
                                          {409, 253}, {311, 332}, {510, 331}};

const engine::Vec2 kGuitarAt{534, 320};
const engine::Vec2 kToggleAt{608, 330};

}  // namespace

std::unique_ptr<GuitarView> GuitarView::create() { return screen::make<GuitarView>(); }
std::unique_ptr<engine::Scene> GuitarView::createScene() { return screen::sceneOf<GuitarView>(); }

bool GuitarView::init() {
    using engine::Sprite;
    frame.begin(this, kFrame);
    frame.addBackground();
    frame.addControls();
    const float sx = frame.scale.sx, sy = frame.scale.sy;

    guitar = addChild(Sprite::create("GuitarBig.png"), 0);
    guitar->setScale(sx, sy);
    guitar->setPosition(kGuitarAt.x * sx, kGuitarAt.y * sy);

    for (int i = 1; i <= kNotes; ++i) noteNames[i] = kNoteName[i];
    for (int i = 1; i <= kNotes; ++i) {
        noteButtons[i] = addChild(Sprite::create(noteNames[i] + ".png"), 0);
        noteButtons[i]->setScale(sx, sy);
    }
    for (int i = 1; i <= kNotes; ++i)
        noteButtons[i]->setPosition(kNoteAt[i].x * sx, kNoteAt[i].y * sy);

    sound.sprite = addChild(Sprite::create(sound.onImage), 0);
    sound.sprite->setScale(sx, sy);
    sound.sprite->setPosition(kToggleAt.x * sx, kToggleAt.y * sy);

    for (int j = 1; j <= kSongs; ++j) {
        songButtons[j] = addChild(Sprite::create(numberedFile(kSongImage, j)), 0);
        songButtons[j]->setScale(sx, sy);
    }
    for (int j = 1; j <= kSongs; ++j)
        songButtons[j]->setPosition(kSongAt[j].x * sx, kSongAt[j].y * sy);

    for (int w = 1; w <= kWires; ++w) {
        wires[w] = addChild(Sprite::create(numberedFile(kWireImage, w)), 0);
        wires[w]->setScale(sx, sy);
    }
    for (int w = 1; w <= kWires; ++w) wires[w]->setPosition(kWireAt[w].x * sx, kWireAt[w].y * sy);

    frame.addCurtain();
    frame.finish([this](engine::Vec2 p) { onTouch(p); });
    return true;
}

void GuitarView::onTouch(engine::Vec2 p) {
    auto& audio = engine::Engine::current().audio();
    const float sx = frame.scale.sx, sy = frame.scale.sy;

    // The toggle overlaps song 1; a tap on both flips the toggle and still starts the song.
    if (sound.sprite->boundingBox().contains(p)) sound.flip(frame.scale);

    for (int j = 1; j <= kSongs; ++j) {
        if (!songButtons[j]->boundingBox().contains(p)) continue;
        frame.burstAt(songButtons[j]->position());
        audio.stopBackgroundMusic();
        audio.playBackgroundMusic(numberedFile(kSong, j), true);
        screen::buttonPop(songButtons[j], sx, sy);
        return;
    }

    // The guitar and the wires are never tested: a wire over a note still plays the note.
    for (int i = 1; i <= kNotes; ++i) {
        if (!noteButtons[i]->boundingBox().contains(p)) continue;
        frame.burstAt(noteButtons[i]->position());
        // One note at a time.
        audio.stopAllEffects();
        audio.playEffect(noteNames[i] + ".mp3");
        screen::buttonPop(noteButtons[i], sx, sy);
        return;
    }
}
