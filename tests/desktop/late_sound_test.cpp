// Sounds whose files come late (a browser still downloading them), on SDL2_mixer with SDL's dummy
// driver: a tap on one is silent and not a fault; once the file access says files arrived, the
// next tap plays it, and music the game asked for meanwhile starts (paused if the game paused it).
// A file whose download is given up is then the missing file it is, reported once.
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstddef>

#include "engine/backends/sdl/audio.h"
#include "tests/desktop/dummy_sound.h"
#include "tests/engine/late_files.h"

namespace {

using LateSound = test::DummySound<test::LateFileAccess>;

}  // namespace

TEST_F(LateSound, ATapOnASoundStillDownloadingIsSilentThenTheNextTapPlaysIt) {
    files.comingLater("note.wav", test::levelWav(0.5));
    files.comingLater("lost.wav", test::levelWav(0.5));
    eng->audio().preloadEffect("note.wav");  // a screen holding its sounds as it opens
    for (const char* tap : {"note.wav", "lost.wav", "note.wav"}) eng->audio().playEffect(tap);
    EXPECT_EQ(Mix_Playing(-1) - Mix_Playing(engine::sdl::SdlAudioDevice::kWatchChannel), 0);
    EXPECT_EQ(device->decodedBytes(), 0u);
    EXPECT_TRUE(log.empty()) << log.front();

    files.arrive("note.wav");
    files.giveUp("lost.wav");
    device->filesArrived();
    eng->audio().playEffect("note.wav");
    EXPECT_EQ(device->decodedBytes(), std::size_t{24000} * 4)
        << "decoded at its arrival's next tap";
    EXPECT_EQ(loggedAbout("note.wav"), 0u);
    for (int i = 0; i < 2; ++i) eng->audio().playEffect("lost.wav");
    EXPECT_EQ(loggedAbout("lost.wav"), 1u) << "missing once given up, and said once";
}

TEST_F(LateSound, MusicAskedForBeforeItsFileCameStartsWhenItComes) {
    struct Case {
        const char* name;
        bool pausedMeanwhile;
        bool stoppedMeanwhile;
        int state;  // 0 silent, 1 playing, 2 paused
    };
    const Case cases[] = {
        {"asked for", false, false, 1},
        {"asked for, then paused (the page hidden)", true, false, 2},
        {"asked for, then stopped", false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string song = std::string("song") + std::to_string(&c - cases) + ".wav";
        files.comingLater(song, test::levelWav(3));
        eng->audio().playBackgroundMusic(song, true);
        EXPECT_FALSE(Mix_PlayingMusic());
        if (c.pausedMeanwhile) eng->audio().pauseBackgroundMusic();
        if (c.stoppedMeanwhile) eng->audio().stopBackgroundMusic();
        device->filesArrived();
        EXPECT_FALSE(Mix_PlayingMusic()) << "started before its file came";
        files.arrive(song);
        device->filesArrived();
        const int state = !Mix_PlayingMusic() ? 0 : Mix_PausedMusic() ? 2 : 1;
        EXPECT_EQ(state, c.state);
        EXPECT_EQ(loggedAbout(song), 0u);
        eng->audio().stopBackgroundMusic();
    }
}
