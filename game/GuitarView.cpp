#include "game/GuitarView.h"

#include "game/NumberedFile.h"
#include "game/ScreenKit.h"

namespace {

const FrameRow kFrame{.background = "GuitarView_Bg.png",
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

std::unique_ptr<GuitarView> GuitarView::create(const ScreenEntry& row, GameState& state) {
    return kit::makeScreen<GuitarView>(row, state);
}
std::unique_ptr<engine::Scene> GuitarView::createScene(const ScreenEntry& row, GameState& state) {
    return kit::sceneOf(create(row, state));
}

bool GuitarView::init(const ScreenEntry& row, GameState& /*state*/) {
    frame.setUp(this, row, kFrame);
    const kit::Scale& s = frame.scale;

    guitar = kit::addSprite(this, "GuitarBig.png", kGuitarAt, s);
    for (int i = 1; i <= kNotes; ++i) noteNames[i] = kNoteName[i];
    for (int i = 1; i <= kNotes; ++i)
        noteButtons[i] = kit::addSprite(this, noteNames[i] + ".png", kNoteAt[i], s);
    sound.sprite = kit::addSprite(this, sound.onImage, kToggleAt, s);
    for (int j = 1; j <= kSongs; ++j)
        songButtons[j] = kit::addSprite(this, numberedFile(kSongImage, j), kSongAt[j], s);
    for (int w = 1; w <= kWires; ++w)
        wires[w] = kit::addSprite(this, numberedFile(kWireImage, w), kWireAt[w], s);

    frame.addCurtain();
    for (int i = 1; i <= kNotes; ++i) frame.keepSoundReady(noteNames[i] + ".mp3");
    frame.listen([this](engine::Vec2 p) { onTouch(p); });
    kit::TouchOn();
    return true;
}

void GuitarView::onTouch(engine::Vec2 p) {
    // The toggle overlaps song 1; a tap on both flips the toggle and still starts the song.
    if (kit::hits(sound.sprite, p)) sound.flip(frame.scale);

    if (const int j = kit::hitAt(songButtons, kSongs, p)) {
        frame.songTap(songButtons[j], numberedFile(kSong, j));
        return;
    }

    // The guitar and the wires are never tested: a wire over a note still plays the note, one note
    // at a time.
    if (const int i = kit::hitAt(noteButtons, kNotes, p))
        frame.soundTap(noteButtons[i], noteNames[i] + ".mp3");
}
