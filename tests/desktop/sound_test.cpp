// Sound on SDL2_mixer through SDL's disk driver (no sound card): what reaches the output for an
// effect's pan and gain, a missing file, music; and the edits made to effects when they load.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "engine/backends/files/folder_files.h"
#include "engine/backends/sdl/audio.h"
#include "engine/backends/sdl/sound_edit.h"
#include "tests/desktop/dummy_sound.h"

using namespace engine::sdl;
namespace fs = std::filesystem;

namespace {

// Interleaved stereo: `leadFrames` of silence, then a 440 Hz tone at `amplitude` for `toneFrames`.
std::vector<std::int16_t> tone(std::size_t leadFrames, std::size_t toneFrames, double amplitude) {
    std::vector<std::int16_t> s((leadFrames + toneFrames) * 2, 0);
    for (std::size_t i = 0; i < toneFrames; ++i) {
        const auto v = static_cast<std::int16_t>(
            std::lround(amplitude * 32767 * std::cos(2 * std::numbers::pi * 440 * i / 48000.0)));
        s[(leadFrames + i) * 2] = v;
        s[(leadFrames + i) * 2 + 1] = v;
    }
    return s;
}

void writeWav(const fs::path& path, const std::vector<std::int16_t>& stereo) {
    const engine::Bytes bytes = test::wavFile(stereo);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

struct Peaks {
    double left = 0;
    double right = 0;
};

class DiskAudio : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("tinystage_sound_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        output_ = dir_ / "out.raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", output_.c_str(), 1);
        files_ = std::make_unique<engine::FolderFileAccess>(dir_.string());
        writeWav(dir_ / wav_, tone(0, 9600, 0.5));
    }
    void TearDown() override {
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        fs::remove_all(dir_);
    }

    // Plays through a fresh device, lets the mixer run, closes it and reads what it wrote.
    template <class Play>
    Peaks playAndMeasure(Play play) {
        {
            SdlAudioDevice device(256);
            device.setFiles(files_.get());
            EXPECT_TRUE(device.isOpen()) << device.openError();
            if (!device.isOpen()) return {};
            play(device);
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
        }
        return peaks(0, SIZE_MAX);
    }

    // The loudest sample on each side among the output's bytes [from, to).
    Peaks peaks(std::size_t from, std::size_t to) const {
        std::ifstream g(output_, std::ios::binary | std::ios::ate);
        const auto size = static_cast<std::size_t>(g.tellg());
        to = std::min(to, size);
        if (from >= to) return {};
        g.seekg(static_cast<std::streamoff>(from));
        std::vector<std::int16_t> samples((to - from) / 2);
        g.read(reinterpret_cast<char*>(samples.data()),
               static_cast<std::streamsize>(samples.size() * 2));
        Peaks p;
        for (std::size_t i = 0; i + 1 < samples.size(); i += 2) {
            p.left = std::max(p.left, std::abs(samples[i]) / 32768.0);
            p.right = std::max(p.right, std::abs(samples[i + 1]) / 32768.0);
        }
        return p;
    }

    fs::path dir_;
    fs::path output_;
    // Sounds are read by name from the fixture's folder, as the game reads its assets.
    std::unique_ptr<engine::FolderFileAccess> files_;
    std::string wav_ = "tone.wav";
};

}  // namespace

TEST_F(DiskAudio, AnEffectsPanAndGainReachTheOutput) {
    struct Case {
        const char* name;
        float pan, gain;
        double left, right;  // expected peaks
    };
    const Case cases[] = {
        {"centre", 0, 1, 0.5, 0.5},   {"hard left", -1, 1, 0.5, 0},
        {"hard right", 1, 1, 0, 0.5}, {"half gain", 0, 0.5f, 0.25, 0.25},
        {"muted", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const Peaks p = playAndMeasure(
            [&](SdlAudioDevice& d) { EXPECT_TRUE(d.playEffect(wav_, false, 1, c.pan, c.gain)); });
        EXPECT_NEAR(p.left, c.left, 0.03) << c.name;
        EXPECT_NEAR(p.right, c.right, 0.03) << c.name;
    }
}

TEST_F(DiskAudio, MusicPlaysAtItsVolumeAndStopsWhenAsked) {
    const Peaks full =
        playAndMeasure([&](SdlAudioDevice& d) { EXPECT_TRUE(d.playMusic(wav_, true)); });
    EXPECT_NEAR(full.left, 0.5, 0.03);
    const Peaks quiet = playAndMeasure([&](SdlAudioDevice& d) {
        d.setMusicVolume(0.25f);
        EXPECT_TRUE(d.playMusic(wav_, true));
    });
    EXPECT_NEAR(quiet.left, 0.125, 0.02);

    // The mixer runs on its own thread, so where the stop falls in the output is only known to
    // within a few buffers (and the driver's file buffering): the output is read from well past it.
    std::size_t atStop = 0;
    {
        SdlAudioDevice d(256);
        d.setFiles(files_.get());
        ASSERT_TRUE(d.isOpen()) << d.openError();
        EXPECT_TRUE(d.playMusic(wav_, true));
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        atStop = fs::file_size(output_);
        d.stopMusic();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    const std::size_t slack = 16384;  // about 85 ms of stereo 16-bit output
    ASSERT_GT(fs::file_size(output_), atStop + slack + 4096) << "too little output after the stop";
    EXPECT_LT(peaks(atStop + slack, SIZE_MAX).left, 0.05) << "music sounded after it was stopped";
}

TEST_F(DiskAudio, MissingOrBrokenFilesAreRefusedAndNothingSounds) {
    std::ofstream(dir_ / "broken.mp3") << "not a sound at all";
    const Peaks p = playAndMeasure([&](SdlAudioDevice& d) {
        for (const std::string f : {"none.mp3", "broken.mp3"}) {
            EXPECT_FALSE(d.playEffect(f, false, 1, 0, 1)) << f;
            EXPECT_FALSE(d.playEffect(f, false, 1, 0, 1)) << f << " (second time)";
            EXPECT_FALSE(d.preloadEffect(f)) << f;
            EXPECT_FALSE(d.playMusic(f, false)) << f;
        }
    });
    EXPECT_EQ(p.left, 0);
}

// Leaving a screen frees the sounds nobody keeps, but never one that is still playing.
TEST_F(DiskAudio, ReleasingKeepsWhatIsKeptAndWhatIsPlaying) {
    const std::string kept = "kept.wav";
    const std::string ringing = "ringing.wav";
    const std::string idle = "idle.wav";
    writeWav(dir_ / kept, tone(0, 4800, 0.5));
    writeWav(dir_ / ringing, tone(0, 24000, 0.5));  // half a second
    writeWav(dir_ / idle, tone(0, 4800, 0.5));
    SdlAudioDevice device(256);
    device.setFiles(files_.get());
    ASSERT_TRUE(device.isOpen()) << device.openError();
    for (const std::string& f : {kept, ringing, idle}) ASSERT_TRUE(device.preloadEffect(f));
    const std::size_t one = device.decodedBytes() / 7;  // 1 + 5 + 1 tenths of a second
    ASSERT_TRUE(device.playEffect(ringing, false, 1, 0, 1));
    device.releaseEffectsExcept({kept});
    EXPECT_EQ(device.decodedBytes(), 6 * one)
        << "the idle sound is freed, the kept and the playing ones stay";
    // Half a second of sound takes longer than that on a busy machine: ask until it has finished.
    for (int tries = 0; tries < 50 && device.decodedBytes() != one; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        device.releaseEffectsExcept({kept});
    }
    EXPECT_EQ(device.decodedBytes(), one) << "once finished, the unkept sound is freed too";
    EXPECT_TRUE(device.playEffect(idle, false, 1, 0, 1)) << "a freed sound decodes again";
}

TEST_F(DiskAudio, WithNothingToHearTheMixerRestsAndTheNextSoundWakesIt) {
    SdlAudioDevice device(256);
    device.setFiles(files_.get());
    ASSERT_TRUE(device.isOpen()) << device.openError();
    const auto restsWithin = [&](double seconds) {
        for (double t = 0; t < seconds && !device.resting(); t += 0.05)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return device.resting();
    };
    const auto written = [&] { return fs::file_size(output_); };

    ASSERT_TRUE(restsWithin(3)) << "a second of nothing to hear, and it rests";
    const auto before = written();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // Running, half a second is 96 kB; resting, at most a buffer of silence now and then.
    EXPECT_LE(written() - before, 2048u) << "a resting mixer writes nothing";

    const auto start = written();
    ASSERT_TRUE(device.playEffect(wav_, false, 1, 0, 1));
    EXPECT_FALSE(device.resting());
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_NEAR(peaks(start, SIZE_MAX).left, 0.5, 0.01) << "the next sound wakes it";

    // Paused sound is nothing to hear; resumed, it plays on.
    ASSERT_TRUE(device.playEffect(wav_, true, 1, 0, 1));
    device.pauseAllEffects();
    ASSERT_TRUE(restsWithin(3)) << "paused sound lets it rest";
    const auto paused = written();
    device.resumeAllEffects();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_NEAR(peaks(paused, SIZE_MAX).left, 0.5, 0.01) << "resumed, the loop sounds again";
    // Stopped while it rests, paused sound stays stopped when the mixer wakes.
    device.pauseAllEffects();
    ASSERT_TRUE(restsWithin(3));
    device.stopAllEffects();
    const auto stopped = written();
    device.resumeAllEffects();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_LT(peaks(stopped, SIZE_MAX).left, 0.01) << "stopped, the loop does not resume";

    // Music (looping, so it has no end of its own) keeps the mixer awake for as long as it plays.
    ASSERT_TRUE(device.playMusic(wav_, true));
    EXPECT_FALSE(restsWithin(1.5)) << "music is something to hear";
    device.stopMusic();
    EXPECT_TRUE(restsWithin(3));
}

// The sound server's queue is set for the game's own stream only: a browser the game opens later
// inherits nothing from it, and a queue the user chose is theirs.
TEST_F(DiskAudio, TheServersQueueSettingIsNotLeftBehindAndAUsersOwnIsKept) {
    unsetenv("PULSE_LATENCY_MSEC");
    {
        SdlAudioDevice device;
        ASSERT_TRUE(device.isOpen()) << device.openError();
        EXPECT_EQ(std::getenv("PULSE_LATENCY_MSEC"), nullptr);
    }
    setenv("PULSE_LATENCY_MSEC", "60", 1);
    {
        SdlAudioDevice device;
        ASSERT_TRUE(device.isOpen()) << device.openError();
    }
    const char* kept = std::getenv("PULSE_LATENCY_MSEC");
    EXPECT_STREQ(kept ? kept : "", "60");
    unsetenv("PULSE_LATENCY_MSEC");
}

TEST_F(DiskAudio, WithoutAnOutputTheGameGoesOnSilently) {
    setenv("SDL_AUDIODRIVER", "nonexistent", 1);
    testing::internal::CaptureStderr();
    std::unique_ptr<engine::AudioDevice> device = openAudioDevice();
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(device);
    EXPECT_EQ(dynamic_cast<SdlAudioDevice*>(device.get()), nullptr);
    EXPECT_TRUE(device->playEffect(wav_, false, 1, 0, 1));
    EXPECT_NE(said.find("silently"), std::string::npos) << said;
}

TEST(SoundEdit, QuietLeadInIsCutUpToALimit) {
    struct Case {
        const char* name;
        std::size_t lead, toneFrames, limit, expected;
    };
    const Case cases[] = {
        {"loud from the start", 0, 4800, 4800, 0},
        {"50 ms of padding", 2400, 4800, 4800, 2400},
        {"longer than the limit", 9600, 4800, 4800, 4800},
        {"all quiet is left alone", 4800, 0, 9600, 0},
    };
    for (const Case& c : cases) {
        const std::vector<std::int16_t> s = tone(c.lead, c.toneFrames, 0.5);
        EXPECT_EQ(quietLeadFrames(s.data(), s.size() / 2, 2, c.limit), c.expected) << c.name;
    }
    // -70 dBFS is the line: a sample of 12 (-69 dBFS) counts as sound, one of 6 does not.
    std::vector<std::int16_t> s(200, 0);
    s[101] = 6;
    s[151] = 12;
    EXPECT_EQ(quietLeadFrames(s.data(), 100, 2, 100), 75u);
}

TEST(SoundEdit, APitchChangesTheLengthAndKeepsTheLevel) {
    const std::vector<std::int16_t> s = tone(0, 4800, 0.5);
    struct Case {
        double pitch;
        std::size_t frames;
    };
    for (const Case c : {Case{1, 4800}, Case{2, 2400}, Case{0.5, 9599}, Case{1.5, 3200}}) {
        const std::vector<std::int16_t> out = resampleForPitch(s.data(), 4800, 2, c.pitch);
        EXPECT_NEAR(static_cast<double>(out.size() / 2), static_cast<double>(c.frames), 1)
            << c.pitch;
        int peak = 0;
        for (std::int16_t v : out) peak = std::max(peak, std::abs(static_cast<int>(v)));
        EXPECT_NEAR(peak, 16384, 400) << c.pitch;
    }
}
