// The sound budget and the longest effect, on SDL2_mixer with SDL's dummy driver: an effect past
// either is refused from its header before it is decoded, with one log line, and the game plays on
// silently; music files held count too. The sounds are WAV files made in memory.
#include <gtest/gtest.h>

#include <cstddef>

#include "engine/backends/recording/files.h"
#include "engine/backends/sdl/audio.h"
#include "tests/desktop/dummy_sound.h"

namespace {

constexpr std::size_t kBytesPerSecond = 48000 * 4;  // the mixer's 48 kHz, stereo, 16-bit

using SoundLimits = test::DummySound<engine::MemoryFileAccess>;

}  // namespace

TEST_F(SoundLimits, AnEffectPastSixtySecondsOrTheBudgetIsRefusedOnce) {
    struct Case {
        const char* file;
        double seconds;
        std::size_t budget;
        bool plays;
        const char* reason;      // in the one log line, when refused
        double heldSeconds = 0;  // when not 0, the file is cut short to hold this much
    };
    const Case cases[] = {
        {"jingle_59s.wav", 59, engine::AudioDevice::kDefaultDecodeBudget, true, ""},
        {"jingle_61s.wav", 61, engine::AudioDevice::kDefaultDecodeBudget, false,
         "61.0 s of sound: longer than the 60 s an effect may last"},
        {"declares_61s.wav", 61, engine::AudioDevice::kDefaultDecodeBudget, false,
         "61.0 s of sound", 1},
        {"tap_3s.wav", 3, std::size_t{23} << 19, true, ""},
        // What the 59 s jingle and the tap hold leaves less than 3 s of an 11.5 MiB budget.
        {"another_3s.wav", 3, std::size_t{23} << 19, false, "11.5 MiB sound budget"},
    };
    for (const Case& c : cases) {
        engine::Bytes wav = test::levelWav(c.seconds);
        // Judged by what its header declares: one that declares a minute and holds a second.
        if (c.heldSeconds > 0)
            wav.resize(44 + static_cast<std::size_t>(c.heldSeconds * kBytesPerSecond));
        files.add(c.file, wav);
        device->setDecodeBudget(c.budget);
        const std::size_t before = device->decodedBytes();
        for (int i = 0; i < 3; ++i) eng->audio().playEffect(c.file);
        EXPECT_LE(device->decodedBytes(), c.budget) << c.file;
        if (c.plays) {
            EXPECT_EQ(device->decodedBytes() - before,
                      static_cast<std::size_t>(c.seconds * kBytesPerSecond))
                << c.file;
            EXPECT_EQ(loggedAbout(c.file, ""), 0u) << c.file;
        } else {
            EXPECT_EQ(device->decodedBytes(), before) << c.file << " was decoded";
            EXPECT_EQ(loggedAbout(c.file, c.reason), 1u) << c.file;
            EXPECT_EQ(loggedAbout(c.file, ""), 1u) << c.file << " reported more than once";
        }
    }
    // A pitched copy that would not fit plays at the sound's own pitch instead.
    const std::size_t held = device->decodedBytes();
    EXPECT_TRUE(device->playEffect("tap_3s.wav", false, 0.5f, 0, 1));
    EXPECT_EQ(device->decodedBytes(), held);
}

TEST_F(SoundLimits, ASongPlayedAsAnEffectIsKeptOnlyUntilAnotherIsPlayed) {
    const std::size_t song = 12 * kBytesPerSecond;
    const std::size_t tap = 3 * kBytesPerSecond;
    files.add("song_a.wav", test::levelWav(12));
    files.add("song_b.wav", test::levelWav(12));
    files.add("song_held.wav", test::levelWav(12));
    files.add("tap.wav", test::levelWav(3));
    eng->audio().preloadEffect("song_held.wav");
    const std::size_t held = device->decodedBytes();
    EXPECT_EQ(held, song);

    eng->audio().playEffect("song_a.wav");
    eng->audio().playEffect("tap.wav");
    EXPECT_EQ(device->decodedBytes(), held + song + tap);
    // Again while it plays: the same decoded song.
    eng->audio().playEffect("song_a.wav");
    EXPECT_EQ(device->decodedBytes(), held + song + tap);
    // Still playing, it stays while another starts.
    eng->audio().playEffect("song_b.wav");
    EXPECT_EQ(device->decodedBytes(), held + 2 * song + tap);
    // Stopped, it goes when the next is played; the tap and the preloaded song stay.
    eng->audio().stopAllEffects();
    eng->audio().playEffect("song_a.wav");
    EXPECT_EQ(device->decodedBytes(), held + song + tap);
    eng->audio().stopAllEffects();
    eng->audio().playEffect("tap.wav");
    EXPECT_EQ(device->decodedBytes(), held + tap);
}

TEST_F(SoundLimits, MusicFilesHeldCountTooAndStoppedMusicMakesRoom) {
    device->setDecodeBudget(std::size_t{3} << 20);
    files.add("song_a.wav", test::levelWav(6));  // 1.1 MiB
    files.add("song_b.wav", test::levelWav(6));
    files.add("song_long.wav", test::levelWav(20));  // 3.7 MiB: more than the whole budget
    eng->audio().playBackgroundMusic("song_a.wav", true);
    eng->audio().playBackgroundMusic("song_b.wav", true);
    eng->audio().playBackgroundMusic("song_a.wav", true);
    EXPECT_TRUE(log.empty()) << log.front();
    eng->audio().playBackgroundMusic("song_long.wav", true);
    EXPECT_EQ(loggedAbout("song_long.wav", "sound budget"), 1u);
    // The music that was not playing went to make room, and comes back when asked for.
    eng->audio().playBackgroundMusic("song_b.wav", true);
    EXPECT_EQ(log.size(), 1u);
}
