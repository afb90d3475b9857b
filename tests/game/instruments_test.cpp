// The four instruments' own content: keys and their shared restore, songs and the music toggle,
// the guitar's notes, the band's bounce and instrument 10's leaning box.
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "activity_fixture.h"
#include "game/GameState.h"

namespace {

using Calls = std::vector<std::string>;

// Plays the content of each instrument screen by tapping its sprites and compares the exact order
// of audio calls, the pictures and the scales. Behaviour shared by two screens runs from tables of
// cases, whose fixtures look up the running screen on each access, so a test must open the screen
// before it asks for a key, song or toggle. Many steps clear the recorded audio first, so that
// calls() holds only what the next tap caused. Timed checks move the manual clock to just before
// and just after a deadline.
class PianoViewTest : public ActivityFixture {};
class XylophoneTest : public ActivityFixture {};
class GuitarViewTest : public ActivityFixture {};
class BandViewTest : public ActivityFixture {};

// ---- keys (piano and xylophone) ------------------------------------------------------------

struct KeyCase {
    const char* tag;
    Instrument screen;
    const char* image;  // %d = key number
    // Shown from the tap until the shared restore puts the plain picture back.
    const char* struck;
    const char* sound;
};

const KeyCase kKeyCases[] = {
    {"Piano", Instrument::Piano, "PainioView_Key%d.png", "PainioView_Key%d_2.png",
     "PianoView_Snd%d.mp3"},
    {"Xylophone", Instrument::Xylophone, "XView_Key%d.png", "XView_Key%d_2.png", "XView_Snd%d.mp3"},
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.tag; }

class PianoAndXylophoneKeys : public ActivityFixture,
                              public ::testing::WithParamInterface<KeyCase> {
  protected:
    // One of the two screens must be running, since the second lookup is dereferenced unchecked.
    // The name hides the base fixture's key(code), which sends a key press, so inside these tests
    // key(5) means the fifth bar.
    engine::Sprite* key(int i) {
        if (auto* p = screen<PianoView>()) return p->keys[i];
        return screen<Xylophone>()->keys[i];
    }
};

TEST_P(PianoAndXylophoneKeys, EachKeyCutsTheLastNotePlaysItsOwnAndPops) {
    const KeyCase& c = GetParam();
    open(c.screen);
    for (int i = 1; i <= 8; ++i) {
        audio.clear();
        tapOn(key(i));
        // The stop has to come before the new note; in the other order it would cut the note just
        // started.
        EXPECT_EQ(calls(), (Calls{"effects_stop", "effect " + numberedFile(c.sound, i)}))
            << "key " << i;
        EXPECT_EQ(key(i)->file(), numberedFile(c.struck, i));
        advance(0.1);
        expectScale(key(i), 0.9f, 0.9f, "pop at its deepest");
        // Brings the wait to 0.25 s, past the 0.2 s restore, so the next key in the loop starts
        // with no restore pending.
        advance(0.15);
        EXPECT_EQ(key(i)->file(), numberedFile(c.image, i));
    }
}

// The first tap at 1.0 s sets the restore for 1.2 s. The second at 1.1 s joins it: key 5 shows its
// struck picture for only about 0.1 s, and the deadline does not move to 1.3 s.
TEST_P(PianoAndXylophoneKeys,
       TwoKeysATenthApartBothComeBackAFifthAfterTheFirstAndLeaveNoSecondRestore) {
    const KeyCase& c = GetParam();
    open(c.screen);
    runUntil(1.0);
    tapOn(key(2));
    runUntil(1.1);
    tapOn(key(5));
    EXPECT_EQ(key(2)->file(), numberedFile(c.struck, 2));
    EXPECT_EQ(key(5)->file(), numberedFile(c.struck, 5));
    runUntil(1.18);  // the last frame before 1.2 s
    EXPECT_EQ(key(2)->file(), numberedFile(c.struck, 2));
    EXPECT_EQ(key(5)->file(), numberedFile(c.struck, 5));
    runUntil(1.21);
    EXPECT_EQ(key(2)->file(), numberedFile(c.image, 2));
    EXPECT_EQ(key(5)->file(), numberedFile(c.image, 5))
        << "the second tap did not postpone the restore";
    // No second restore was left behind by the second tap: a key struck after the first restore
    // keeps its picture for a full 0.2 s.
    runUntil(1.25);
    // Key 7's own restore falls at 1.45 s. One left over from the tap at 1.1 s would fire at 1.3 s
    // and show the plain picture too early, which the check at 1.43 s would catch.
    tapOn(key(7));
    runUntil(1.43);
    EXPECT_EQ(key(7)->file(), numberedFile(c.struck, 7));
    runUntil(1.46);
    EXPECT_EQ(key(7)->file(), numberedFile(c.image, 7));
}

INSTANTIATE_TEST_SUITE_P(Instruments, PianoAndXylophoneKeys, ::testing::ValuesIn(kKeyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& info) {
                             return info.param.tag;
                         });

// The xylophone's keys are numbered from the right.
TEST_F(XylophoneTest, XylophoneKeyOneIsTheRightmost) {
    Xylophone* x = open<Xylophone>();
    for (int i = 1; i < 8; ++i) EXPECT_GT(x->keys[i]->position().x, x->keys[i + 1]->position().x);
}

TEST_F(XylophoneTest, XylophoneSticksNeverReact) {
    Xylophone* x = open<Xylophone>();
    for (engine::Sprite* stick : {x->sticks[1], x->sticks[2]}) {
        // The rails run under the bars; tap a rail end, clear of every bar.
        const engine::Rect box = stick->boundingBox();
        // Two units in from the left edge, at mid-height. The assertion that follows confirms that
        // no bar lies there, so silence can only mean that the stick ignores the tap.
        const engine::Vec2 end{box.minX + 2, stick->position().y};
        for (int i = 1; i <= 8; ++i) ASSERT_FALSE(x->keys[i]->boundingBox().contains(end));
        tap(end);
    }
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(x->sticks[1]->numberOfRunningActions(), 0u);
}

// ---- songs and the music toggle (piano and guitar) --------------------------------------------

TEST_F(PianoViewTest, PianoSongTapNeverReachesKeysOrToggle) {
    PianoView* piano = open<PianoView>();
    // Song 4 hangs from the front board over the top of key 4.
    const engine::Rect song = piano->songButtons[4]->boundingBox();
    // Two units above the song button's lower edge, which is still inside the top of key 4. With
    // the toggle moved there too, three targets share the point and only the song may answer.
    const engine::Vec2 p{piano->songButtons[4]->position().x, song.minY + 2};
    ASSERT_TRUE(piano->keys[4]->boundingBox().contains(p));
    // And the toggle under it as well, to show the toggle is not reached either.
    piano->sound.sprite->setPosition(p);

    tap(p);
    EXPECT_EQ(calls(), (Calls{"music_stop", "music song4lite.mp3 loop"}));
    EXPECT_EQ(piano->keys[4]->file(), "PainioView_Key4.png");
    EXPECT_EQ(piano->sound.sprite->file(), "PainoView_Sound_on.png");
    advance(0.1);
    expectScale(piano->songButtons[4], 0.9f, 0.9f, "pop");
}

TEST_F(PianoViewTest, PianoKeyTapStillReachesTheToggle) {
    PianoView* piano = open<PianoView>();
    // The counterpart of the song case: a key does not end the touch, so the toggle on the same
    // spot mutes the music after the note has been started.
    piano->sound.sprite->setPosition(piano->keys[5]->position());

    tapOn(piano->keys[5]);
    EXPECT_EQ(calls(), (Calls{"effects_stop", "effect PianoView_Snd5.mp3", "music_volume 0"}));
    EXPECT_EQ(piano->sound.sprite->file(), "PainoView_Sound_off.png");
}

TEST_F(GuitarViewTest, GuitarToggleThenSongOnOneTap) {
    GuitarView* guitar = open<GuitarView>();
    // With the generated pictures the two stand apart; lay the toggle over song 1 to see the order.
    guitar->sound.sprite->setPosition(guitar->songButtons[1]->position());

    tapOn(guitar->songButtons[1]);
    // Both react here, the toggle first, whereas on the piano a song tap keeps the toggle from
    // being reached. Swapping the guitar's two checks would put music_volume 0 last.
    EXPECT_EQ(calls(), (Calls{"music_volume 0", "music_stop", "music guitar_song_1.mp3 loop"}));
    EXPECT_EQ(guitar->sound.sprite->file(), "SoundOff.png");
}

struct SongCase {
    const char* tag;
    Instrument screen;
    // Number of song buttons, which are numbered from 1 to this value.
    int songs;
    const char* song;  // %d = song number
};

const SongCase kSongCases[] = {
    {"Piano", Instrument::Piano, 6, "song%dlite.mp3"},
    {"Guitar", Instrument::Guitar, 3, "guitar_song_%d.mp3"},
};

void PrintTo(const SongCase& c, std::ostream* os) { *os << c.tag; }

class PianoAndGuitarSongs : public ActivityFixture, public ::testing::WithParamInterface<SongCase> {
  protected:
    // Looks up the running screen on each call, the piano first and otherwise the guitar, which
    // must then be the one that is open. Valid numbers depend on the screen: 1 to 6 on the piano,
    // 1 to 3 on the guitar.
    engine::Sprite* song(int j) {
        if (auto* p = screen<PianoView>()) return p->songButtons[j];
        return screen<GuitarView>()->songButtons[j];
    }
    // Returns a reference into the running screen, so it must not be kept across a switch to
    // another one.
    MusicToggle& toggle() {
        if (auto* p = screen<PianoView>()) return p->sound;
        return screen<GuitarView>()->sound;
    }
};

TEST_P(PianoAndGuitarSongs, EachButtonReplacesTheMusicWithItsSongLooped) {
    const SongCase& c = GetParam();
    open(c.screen);
    tapOn(firstItem(c.screen));  // a note rings on under a song
    for (int j = 1; j <= c.songs; ++j) {
        audio.clear();
        tapOn(song(j));
        // No effects_stop appears in the exact list, so the note struck before the loop is left to
        // ring.
        EXPECT_EQ(calls(), (Calls{"music_stop", "music " + numberedFile(c.song, j) + " loop"}))
            << "song " << j;
    }
    audio.clear();
    // Two taps in a row on one button, to show that a song already playing is not skipped.
    tapOn(song(1));
    tapOn(song(1));
    EXPECT_EQ(count("music_stop"), 2) << "the same song starts again from the beginning";
    // A note does not stop the song.
    audio.clear();
    tapOn(firstItem(c.screen));
    EXPECT_EQ(count("music_stop"), 0);
    EXPECT_TRUE(audio.musicPlaying());
}

TEST_P(PianoAndGuitarSongs, MutedSongStillStartsAndTheToggleActsOnTheMusicOnly) {
    const SongCase& c = GetParam();
    open(c.screen);
    tapOn(toggle().sprite);
    EXPECT_EQ(calls(), Calls{"music_volume 0"});
    EXPECT_FLOAT_EQ(eng->audio().backgroundMusicVolume(), 0);
    advance(0.1);
    expectScale(toggle().sprite, 0.9f, 0.9f, "pop");
    audio.clear();
    // Song 2 exists on both screens, so one number serves both rows.
    tapOn(song(2));
    tapOn(firstItem(c.screen));
    EXPECT_EQ(count("music " + numberedFile(c.song, 2) + " loop"), 1);
    EXPECT_EQ(count(std::string("effect ") + firstItemSound(c.screen)), 1);
    // Neither starting a song nor playing a note may bring the volume back up.
    EXPECT_FLOAT_EQ(eng->audio().backgroundMusicVolume(), 0);
    tapOn(toggle().sprite);
    EXPECT_FLOAT_EQ(eng->audio().backgroundMusicVolume(), 1);
    // The expected picture is read from the toggle itself, as the two screens use different files.
    EXPECT_EQ(toggle().sprite->file(), toggle().onImage);
}

INSTANTIATE_TEST_SUITE_P(Instruments, PianoAndGuitarSongs, ::testing::ValuesIn(kSongCases),
                         [](const ::testing::TestParamInfo<SongCase>& info) {
                             return info.param.tag;
                         });

// The volume lives in the audio engine: a sibling reached with the music muted shows its toggle
// on; its first tap mutes (again), its second brings the music back.
struct HandOverCase {
    const char* tag;
    Instrument from;
    Instrument to;
    // The target's place on the origin's bar: 1 for the piano, 4 for the guitar.
    int barIndexOfTo;
    // Both pictures are those of the target's toggle, written out here so that the check does not
    // depend on the toggle's own fields.
    const char* onImage;
    const char* offImage;
};

const HandOverCase kHandOverCases[] = {
    {"GuitarToPiano", Instrument::Guitar, Instrument::Piano, 1, "PainoView_Sound_on.png",
     "PainoView_Sound_off.png"},
    {"PianoToGuitar", Instrument::Piano, Instrument::Guitar, 4, "SoundOn.png", "SoundOff.png"},
};

void PrintTo(const HandOverCase& c, std::ostream* os) { *os << c.tag; }

class PianoAndGuitarToggleHandOver : public ActivityFixture,
                                     public ::testing::WithParamInterface<HandOverCase> {
  protected:
    // The same call yields the origin's toggle before the switch and the target's after it,
    // because the screen is looked up each time.
    MusicToggle& toggle() {
        if (auto* p = screen<PianoView>()) return p->sound;
        return screen<GuitarView>()->sound;
    }
};

TEST_P(PianoAndGuitarToggleHandOver, NewToggleShowsOnWhileTheVolumeStaysZero) {
    const HandOverCase& c = GetParam();
    open(c.from);
    tapOn(toggle().sprite);
    ASSERT_FLOAT_EQ(eng->audio().backgroundMusicVolume(), 0);
    tapOn(frame().switcherButtons[c.barIndexOfTo]);
    // Covers the half-second fade, so that the lookups below find the new screen.
    advance(0.6);
    ASSERT_EQ(screenName(), screenClass(c.to));

    EXPECT_EQ(toggle().sprite->file(), c.onImage);
    EXPECT_FLOAT_EQ(eng->audio().backgroundMusicVolume(), 0);
    // Each tap flips the new toggle's picture and sets the volume to match. The first goes from on
    // to off and sets 0, which it already was; the second goes back to on and sets 1. From the
    // first tap onwards picture and volume agree.
    tapOn(toggle().sprite);
    EXPECT_EQ(toggle().sprite->file(), c.offImage);
    EXPECT_FLOAT_EQ(eng->audio().backgroundMusicVolume(), 0);
    tapOn(toggle().sprite);
    EXPECT_EQ(toggle().sprite->file(), c.onImage);
    EXPECT_FLOAT_EQ(eng->audio().backgroundMusicVolume(), 1);
}

INSTANTIATE_TEST_SUITE_P(Instruments, PianoAndGuitarToggleHandOver,
                         ::testing::ValuesIn(kHandOverCases),
                         [](const ::testing::TestParamInfo<HandOverCase>& info) {
                             return info.param.tag;
                         });

// ---- guitar --------------------------------------------------------------------------------

TEST_F(GuitarViewTest, GuitarNotesArePlayedByName) {
    GuitarView* guitar = open<GuitarView>();
    // Slot 0 is a filler, so the index is the note number: 5 is Ti, 6 is La, 7 is Sal. Picture and
    // sound share the name and differ only in the extension.
    const char* names[] = {"", "Do", "Re", "Mi", "Fa", "Ti", "La", "Sal", "Do2"};
    for (int i = 1; i <= 8; ++i) {
        EXPECT_EQ(guitar->noteButtons[i]->file(), std::string(names[i]) + ".png");
        audio.clear();
        tapOn(guitar->noteButtons[i]);
        EXPECT_EQ(calls(), (Calls{"effects_stop", "effect " + std::string(names[i]) + ".mp3"}))
            << names[i];
        // Checked straight after the tap, before any frame runs, when a pressed picture would
        // still be showing.
        EXPECT_EQ(guitar->noteButtons[i]->file(), std::string(names[i]) + ".png")
            << "no pressed picture";
    }
    // Notes 1..4 on the left half of the stage, 5..8 on the right.
    for (int i = 1; i <= 4; ++i) EXPECT_LT(guitar->noteButtons[i]->position().x, 512);
    for (int i = 5; i <= 8; ++i) EXPECT_GT(guitar->noteButtons[i]->position().x, 512);
}

TEST_F(GuitarViewTest, GuitarBodyAndWiresNeverReact) {
    GuitarView* guitar = open<GuitarView>();
    // Seven points in all: the centre of the body and of each of the six wires.
    std::vector<engine::Vec2> points{guitar->guitar->position()};
    for (int w = 1; w <= 6; ++w) points.push_back(guitar->wires[w]->position());
    for (engine::Vec2 p : points) {
        for (int i = 1; i <= 8; ++i)
            ASSERT_FALSE(guitar->noteButtons[i]->boundingBox().contains(p));
        // The toggle does answer taps, so a point beneath it says nothing about the body or the
        // wires and is left out.
        if (guitar->sound.sprite->boundingBox().contains(p)) continue;
        tap(p);
    }
    EXPECT_TRUE(calls().empty());
}

// ---- band ----------------------------------------------------------------------------------

TEST_F(BandViewTest, BandInstrumentsPlayTheirOwnDrums) {
    BandView* band = open<BandView>();
    // Slot 0 is a filler here too. Instruments 7 and 8 share a picture, as do 9 and 10, so only
    // the drum number in the sound tells them apart.
    const char* images[] = {"",           "Drum_1.png", "Drum_2.png", "Drum_3.png",
                            "Drum_4.png", "Drum_5.png", "Drum_6.png", "Bazz.png",
                            "Bazz.png",   "Gugra.png",  "Gugra.png"};
    for (int j = 1; j <= 10; ++j) {
        EXPECT_EQ(band->instruments[j]->file(), images[j]);
        audio.clear();
        // The tapped point is the instrument's centre, except where a lower number lies over it.
        bool covered = false;
        // Where boxes overlap the lower number sounds, so only those before j can take its tap.
        // The assertion stops the test if one does, since the sound check would then concern the
        // wrong instrument.
        for (int k = 1; k < j; ++k)
            covered |=
                band->instruments[k]->boundingBox().contains(band->instruments[j]->position());
        ASSERT_FALSE(covered) << j;
        tapOn(band->instruments[j]);
        EXPECT_EQ(calls(), (Calls{"effects_stop", "effect drum" + std::to_string(j) + ".mp3"}))
            << j;
    }
    EXPECT_FLOAT_EQ(band->instruments[10]->rotation(), 50);
}

TEST_F(BandViewTest, BandBounceRestartsFromTheCurrentScale) {
    BandView* band = open<BandView>();
    engine::Sprite* drum = band->instruments[2];
    tapOn(drum);
    advance(0.1);
    expectScale(drum, 1.1f, 1.1f, "top of the bounce");
    advance(0.05);
    // The measured scale is kept instead of an assumed 1.05, because a frame need not fall exactly
    // on the halfway moment.
    const float halfway = drum->scaleX();
    EXPECT_NEAR(halfway, 1.05f, 1e-3);
    tapOn(drum);
    advance(0.05);
    // Half of the new 0.1 s grow, counted from where the first bounce was stopped.
    expectScale(drum, halfway + (1.1f - halfway) / 2, halfway + (1.1f - halfway) / 2, "restarted");
    advance(0.05);
    expectScale(drum, 1.1f, 1.1f, "top again");
    advance(0.1);
    expectScale(drum, 1, 1, "back at rest");
    EXPECT_EQ(count("effect drum2.mp3"), 2);
    EXPECT_EQ(count("effects_stop"), 2);
}

TEST_F(BandViewTest, BandInstrumentTenIsHitInTheBoxAroundItsLeaningPicture) {
    BandView* band = open<BandView>();
    engine::Sprite* bell = band->instruments[10];
    const engine::Size size = bell->contentSize();
    const engine::Vec2 at = bell->position();
    // The upright box around the picture turned 50 degrees.
    const float rad = 50 * 3.14159265f / 180;
    // A turned rectangle spans width * cos + height * sin across and width * sin + height * cos
    // upwards. A 100 by 60 picture at 50 degrees gives about 110 by 115, so the halves are about
    // 55 and 58. The sprite's position is taken as the centre of that box.
    const float halfW = (size.width * std::cos(rad) + size.height * std::sin(rad)) / 2;
    const float halfH = (size.width * std::sin(rad) + size.height * std::cos(rad)) / 2;
    const engine::Rect box = bell->boundingBox();
    EXPECT_NEAR(box.minX, at.x - halfW, 0.5);
    EXPECT_NEAR(box.maxX, at.x + halfW, 0.5);
    EXPECT_NEAR(box.minY, at.y - halfH, 0.5);
    EXPECT_NEAR(box.maxY, at.y + halfH, 0.5);

    // Below the unturned picture, inside the turned box's bottom: still instrument 10.
    const engine::Vec2 low{at.x, at.y - halfH + 2};
    // Makes sure the point can tell the two boxes apart: with the unturned box the tap would miss.
    // For a 100 by 60 picture the point is about 56 below the centre, while the unturned edge is
    // only 30 below.
    ASSERT_LT(low.y, at.y - size.height / 2);
    tap(low);
    EXPECT_EQ(calls(), (Calls{"effects_stop", "effect drum10.mp3"}));
}

TEST_F(BandViewTest, BandOverlapSoundsTheLowerNumber) {
    BandView* band = open<BandView>();
    const engine::Rect a = band->instruments[9]->boundingBox();
    const engine::Rect b = band->instruments[10]->boundingBox();
    // The centre of the shared area: on each axis, halfway between the larger minimum and the
    // smaller maximum. Spans of 100 to 200 and 160 to 260 give (160 + 200) / 2 = 180. Without an
    // overlap the sum still yields a point, which the assertion then rejects.
    const engine::Vec2 both{(std::max(a.minX, b.minX) + std::min(a.maxX, b.maxX)) / 2,
                            (std::max(a.minY, b.minY) + std::min(a.maxY, b.maxY)) / 2};
    ASSERT_TRUE(a.contains(both) && b.contains(both)) << "9 and 10 overlap at a corner";
    tap(both);
    EXPECT_EQ(calls(), (Calls{"effects_stop", "effect drum9.mp3"}));
    EXPECT_GT(band->instruments[9]->numberOfRunningActions(), 0u);
    // Instrument 10 must not even bounce: the touch ends at the first instrument hit and does not
    // just lose its sound.
    EXPECT_EQ(band->instruments[10]->numberOfRunningActions(), 0u);
}

}  // namespace
