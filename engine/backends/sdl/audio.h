// Sound on SDL2_mixer: one music track and up to 32 effects at once, mixed at 48 kHz with a short
// buffer so that a tap sounds at once. Effects are decoded once and kept, songs played as effects
// only until another is played; music stays loaded when it stops, until room is needed. Decoded
// effects and the music files held stay within the device's decode budget, and an effect longer
// than kMaxEffectSeconds is refused, both judged before it is decoded (an MP3 by counting its
// frames, other kinds from their headers) and again while it is: an MP3 is decoded in pieces where
// libmpg123 is linked, given up once past what is allowed; anything else is checked once decoded.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/core/audio.h"
#include "engine/core/files.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine::sdl {

class SdlAudioDevice final : public engine::AudioDevice {
  public:
    static constexpr int kRate = 48000;
    static constexpr int kChannels = 32;
    // The mixer's channel 0 plays a silent loop for the device's own watch on the sound (see
    // kRestAfterSeconds); effects play on channels 1 to kChannels.
    static constexpr int kWatchChannel = 0;
    // The player's buffer: 5 ms at kRate, so that a tap sounds at once, and four of them a whole
    // number of milliseconds, the unit PulseAudio is told its queue in (see openMixer), so that
    // the server asks for exactly one buffer at a time.
    static constexpr int kPlayerBufferFrames = 240;

    // Opens the default output with a buffer of `bufferFrames` frames; check isOpen().
    explicit SdlAudioDevice(int bufferFrames = kPlayerBufferFrames);
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    bool isOpen() const { return open_; }
    const std::string& openError() const { return error_; }

    // The system's sound output went away: every sound stops and the device plays on silently,
    // keeping track of the music the game asks for. Returns false when it was silent already.
    bool deviceLost();
    // A sound output appeared: after a loss, reopens the mixer on the default output and starts
    // again the music that should be playing (paused if it was). Returns whether sound is back.
    bool deviceBack();
    // Opened, but its output is gone for now.
    bool outputLost() const { return lost_; }

    bool playMusic(const std::string& path, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    void setMusicVolume(float volume) override;
    bool playEffect(const std::string& path, bool loop, float pitch, float pan,
                    float gain) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    bool preloadEffect(const std::string& path) override;
    void releaseEffectsExcept(const std::set<std::string>& keep) override;

    // The file access has taken in files it was fetching (see FileAccess::arriving): a sound
    // that was silent for want of its file is read again at its next play, and music that waited
    // for its file starts now (paused, if the game paused it meanwhile).
    void filesArrived();

    // PCM bytes of the effects decoded and kept now.
    std::size_t decodedBytes() const;

    // Latency probe: after armProbe(), the next effect played is watched on the mixer's thread,
    // which notes when its first sample louder than -60 dBFS is mixed (music and other effects
    // are not counted). Times are SDL performance-counter ticks.
    void armProbe();
    // 0 while the watched effect has not sounded yet.
    std::uint64_t probeHit() const { return probeHit_.load(); }
    // Stops watching (call after a hit, from the game's thread).
    void finishProbe();

    // After this much sound time with nothing to hear (no effect or music playing, or all of it
    // paused), the mixer's thread rests until the game next touches the sound: it no longer
    // wakes for every buffer, and neither does the sound server for this stream. An effect
    // played meanwhile is started by the woken thread itself, in the buffer it mixes then.
    static constexpr double kRestAfterSeconds = 1.0;
    // Whether the mixer's thread is resting now (for tests).
    bool resting() const;

  private:
    struct Effect {
        Mix_Chunk* chunk = nullptr;
        std::vector<std::uint8_t> samples;  // owned buffer for chunks made here
        bool preloaded = false;             // asked for ahead of play: kept until released
        bool pitched = false;               // a copy at another pitch, keyed "path@pitch"
    };
    // A played effect at least this long (a song) is kept decoded only while it plays or until
    // another one is played: several megabytes each, and decoded again in a few milliseconds a
    // second of sound should it be tapped again.
    static constexpr double kKeptSongSeconds = 10;
    // Frees the decoded effects for which `goes(key, effect)` holds, and forgets them.
    template <class Goes>
    void freeEffects(Goes goes);
    // Frees the decoded effects of kKeptSongSeconds or longer that nothing plays, bar `keep`
    // and those preloaded.
    void releaseStoppedSongs(const Mix_Chunk* keep);
    bool openMixer();
    // Open, with an output to play on; a resting mixer is woken first, so that the mixer's
    // functions (which take the lock the resting thread holds) can be called after it.
    bool live();
    void wake();
    // The watch: an effect on a silent sound looping on channel 0, which the mixer works before
    // the effects' channels, on the mixer's thread. It counts the quiet, rests, and on waking
    // starts the effects played meanwhile, in time for this buffer.
    static void watch(int channel, void* stream, int len, void* self);
    void startWatch();
    // An effect to start on waking.
    struct Start {
        Mix_Chunk* chunk = nullptr;
        int channel = 0;
        int loops = 0;
        int volume = 0;
        std::uint8_t left = 255;
        std::uint8_t right = 255;
        bool probe = false;
    };
    // The effect already decoded for `path` at `pitch`, or null (nothing is decoded here).
    Effect* decoded(const std::string& path, float pitch);
    // Sets up and starts `s` (from either thread, the mixer's lock being free or held by it).
    bool start(const Start& s);
    Effect* effect(const std::string& path, float pitch);
    // The effect decoded, or null once it is refused (reported once, and never tried again). A
    // chunk decoded here points into `samples`, which must live as long as it.
    Mix_Chunk* decodeEffect(const std::string& path, std::vector<std::uint8_t>& samples);
    Mix_Music* music(const std::string& path);
    bool readSound(const std::string& name, Bytes& out, std::string& why);
    void refuse(const std::string& path, const std::string& why);
    // Whether `path`, which could not be read, is on its way rather than broken (noted in late_).
    bool notYet(const std::string& path);
    std::size_t bytesPerSecond() const;
    std::size_t musicBytesHeld() const;
    std::size_t budgetLeft() const;
    void releaseStoppedMusic();
    void trimLeadingSilence(Mix_Chunk* chunk) const;
    static void probeEffect(int channel, void* stream, int len, void* self);

    bool open_ = false;
    bool lost_ = false;
    int bufferFrames_ = kPlayerBufferFrames;
    std::string error_;
    int format_ = 0;
    int outChannels_ = 2;
    int outRate_ = kRate;
    std::map<std::string, Effect, std::less<>> effects_;  // by path, and path + pitch
    std::map<std::string, Mix_Music*, std::less<>> music_;
    std::map<std::string, std::unique_ptr<Bytes>, std::less<>> musicBytes_;
    std::map<std::string, bool, std::less<>> broken_;
    std::set<std::string, std::less<>> late_;  // not read for want of a file still on its way
    Mix_Music* current_ = nullptr;             // the music played last
    float musicVolume_ = 1.0f;
    // The music the game has asked for, so that it can start again on a new output.
    std::string musicPath_;
    bool musicLoop_ = false;
    bool musicOn_ = false;
    bool musicPaused_ = false;
    std::atomic<bool> probeArmed_{false};
    int probeChannel_ = -1;  // the channel being watched, -1 for none
    std::atomic<std::uint64_t> probeHit_{0};
    // Shared with the mixer's thread: how long nothing has been heard, and whether it rests.
    mutable std::mutex restLock_;
    std::condition_variable restWake_;
    long quietFrames_ = 0;
    bool resting_ = false;
    std::vector<Start> starts_;
    bool haltAll_ = false;  // the effects' channels are to be halted on waking, before any start
    std::vector<std::int16_t> silence_;
    Mix_Chunk* silent_ = nullptr;  // what the watch channel plays
};

// The device the game plays through: SDL2_mixer when an output opens, otherwise a silent one (and
// one line on standard error saying so).
std::unique_ptr<engine::AudioDevice> openAudioDevice(
    int bufferFrames = SdlAudioDevice::kPlayerBufferFrames);

}  // namespace engine::sdl
