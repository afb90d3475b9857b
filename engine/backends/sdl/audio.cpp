#include "engine/backends/sdl/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#if defined(TINYSTAGE_MPG123)
#include <mpg123.h>
#endif

#include "engine/backends/sdl/sound_edit.h"
#include "engine/core/engine.h"
#include "engine/core/files.h"
#include "engine/core/null/audio.h"

namespace engine::sdl {

namespace {

int toMixVolume(float v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

// A sample's magnitude on 0..1, for the formats the mixer is opened with.
double magnitude(const std::uint8_t* p, int format) {
    if (format == AUDIO_S16SYS) {
        std::int16_t s;
        std::memcpy(&s, p, sizeof s);
        return std::abs(static_cast<double>(s)) / 32768.0;
    }
    if (format == AUDIO_F32SYS) {
        float f;
        std::memcpy(&f, p, sizeof f);
        return std::abs(static_cast<double>(f));
    }
    return 1.0;  // unknown layout: treat as loud, so nothing is trimmed or missed
}

// Anything that does not open as another kind the mixer reads is taken for MP3, as the mixer
// itself does.
bool looksLikeMp3(const Bytes& b) {
    if (b.size() < 4) return false;
    for (const char* magic : {"RIFF", "OggS", "FORM", "fLaC", "Crea", "MThd", "FWS ", "WAVE"}) {
        if (std::memcmp(b.data(), magic, 4) == 0) return false;
    }
    return true;
}

#if defined(TINYSTAGE_MPG123)
// An MP3 decoded in pieces with the decoder the mixer itself uses for it, converted to the
// mixer's format as it goes, and given up once past `room` bytes of that format: however long
// the file turns out to be, no more is decoded or held than an effect may take.
enum class Mp3Decode { Decoded, TooLong, Unreadable };

Mp3Decode decodeMp3InPieces(const Bytes& bytes, std::size_t room, int outRate, int outChannels,
                            std::vector<std::uint8_t>& out, double& seconds) {
    static const bool ready = mpg123_init() == MPG123_OK;
    if (!ready) return Mp3Decode::Unreadable;
    int err = 0;
    mpg123_handle* h = mpg123_new(nullptr, &err);
    if (!h) return Mp3Decode::Unreadable;
    SDL_AudioStream* stream = nullptr;
    struct Release {
        mpg123_handle* h;
        SDL_AudioStream** stream;
        ~Release() {
            if (*stream) SDL_FreeAudioStream(*stream);
            mpg123_delete(h);
        }
    } release{h, &stream};
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // 16-bit samples at the file's own rate, as the mixer asks for them.
    mpg123_format_none(h);
    const long* rates = nullptr;
    std::size_t count = 0;
    mpg123_rates(&rates, &count);
    for (std::size_t i = 0; i < count; ++i)
        mpg123_format(h, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open_feed(h) != MPG123_OK || mpg123_feed(h, bytes.data(), bytes.size()) != MPG123_OK)
        return Mp3Decode::Unreadable;
    const std::size_t frameBytes = 2 * static_cast<std::size_t>(outChannels);
    long rate = 0;
    int channels = 0;
    std::uint64_t inFrames = 0;
    std::vector<std::uint8_t> piece(64 * 1024);
    out.clear();
    seconds = 0;
    const auto drain = [&] {
        const int ready = stream ? SDL_AudioStreamAvailable(stream) : 0;
        if (ready <= 0) return;
        const std::size_t at = out.size();
        out.resize(at + static_cast<std::size_t>(ready));
        const int got = SDL_AudioStreamGet(stream, out.data() + at, ready);
        out.resize(at + static_cast<std::size_t>(std::max(got, 0)));
    };
    for (;;) {
        std::size_t done = 0;
        const int r = mpg123_read(h, piece.data(), piece.size(), &done);
        if (r == MPG123_NEW_FORMAT) {
            int encoding = 0;
            mpg123_getformat(h, &rate, &channels, &encoding);
            if (stream) {
                SDL_AudioStreamFlush(stream);
                drain();
                SDL_FreeAudioStream(stream);
            }
            stream = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(channels),
                                        static_cast<int>(rate), AUDIO_S16SYS,
                                        static_cast<Uint8>(outChannels), outRate);
            if (!stream) return Mp3Decode::Unreadable;
            continue;
        }
        if (done > 0 && stream && channels > 0 && rate > 0) {
            inFrames += done / (2 * static_cast<std::size_t>(channels));
            seconds = static_cast<double>(inFrames) / static_cast<double>(rate);
            // What this much sound takes in the mixer's format, judged before it is converted.
            if (seconds * outRate * static_cast<double>(frameBytes) > static_cast<double>(room)) {
                out.clear();
                out.shrink_to_fit();
                return Mp3Decode::TooLong;
            }
            if (SDL_AudioStreamPut(stream, piece.data(), static_cast<int>(done)) != 0)
                return Mp3Decode::Unreadable;
            drain();
        }
        if (r == MPG123_OK) continue;
        // Everything fed has been decoded (or the rest is not sound).
        if (r == MPG123_NEED_MORE || r == MPG123_DONE || r == MPG123_ERR) break;
    }
    if (!stream || inFrames == 0) return Mp3Decode::Unreadable;
    SDL_AudioStreamFlush(stream);
    drain();
    out.resize(out.size() / frameBytes * frameBytes);
    return Mp3Decode::Decoded;
}
#endif

#ifndef __EMSCRIPTEN__
// PulseAudio's requests for sound, matched to the mixer's buffer while the output opens. SDL asks
// the server for a queue of one buffer and leaves the request size to it, which makes it a
// quarter of the queue: the sound thread (and the server) then wake four or five times a buffer,
// even for music alone. libpulse reads PULSE_LATENCY_MSEC as the queue's length when a stream
// connects and makes the request a quarter of it again, so a queue of four buffers brings one
// request, and one wake-up, per buffer; exactly one where four buffers are a whole number of
// milliseconds (kPlayerBufferFrames), else a request a little short of a buffer now and then
// leaves a buffer waiting for the next. The tap still sounds in the next buffer mixed (that
// timing is the mixer's and does not move); the sound queued ahead of it at the server grows
// from one buffer to four. A value the user set is left as it is, and the variable is put back
// once the stream is open, so that nothing the game starts later inherits it.
class PulseRequests {
  public:
    PulseRequests(int bufferFrames, int rate) {
        const char* had = std::getenv(kName);
        if (had) return;
        const long ms = 4L * bufferFrames * 1000 / rate;
        if (ms <= 0) return;
        set_ = setenv(kName, std::to_string(ms).c_str(), 0) == 0;
    }
    ~PulseRequests() {
        if (set_) unsetenv(kName);
    }
    PulseRequests(const PulseRequests&) = delete;
    PulseRequests& operator=(const PulseRequests&) = delete;

  private:
    static constexpr const char* kName = "PULSE_LATENCY_MSEC";
    bool set_ = false;
};
#endif

// -60 dBFS: as soft as the softest opening consonant of a spoken word, so the probe hears a
// sound from its start rather than from its loud part.
constexpr double kAudible = 0.001;

}  // namespace

SdlAudioDevice::SdlAudioDevice(int bufferFrames) : bufferFrames_(bufferFrames) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error_ = SDL_GetError();
        return;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (!openMixer()) {
        error_ = Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    open_ = true;
}

bool SdlAudioDevice::openMixer() {
    {
#ifndef __EMSCRIPTEN__
        const PulseRequests requests(bufferFrames_, kRate);
#endif
        if (Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, bufferFrames_) != 0) return false;
    }
    Uint16 format = 0;
    Mix_QuerySpec(&outRate_, &format, &outChannels_);
    format_ = format;
    // Channel 0 is the watch's; the effects play on 1 to kChannels.
    Mix_AllocateChannels(kChannels + 1);
    {
        std::lock_guard<std::mutex> lock(restLock_);
        quietFrames_ = 0;
        resting_ = false;
        starts_.clear();
    }
#ifndef __EMSCRIPTEN__
    // In the browser the mixer runs on the page's only thread, which must never wait.
    startWatch();
#endif
    return true;
}

void SdlAudioDevice::startWatch() {
    if (!silent_) {
        silence_.assign(static_cast<std::size_t>(bufferFrames_) * 2, 0);
        silent_ = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(silence_.data()),
                                    static_cast<Uint32>(silence_.size() * 2));
    }
    if (!silent_) return;
    Mix_Volume(kWatchChannel, 0);
    if (Mix_RegisterEffect(kWatchChannel, &SdlAudioDevice::watch, nullptr, this) == 0) return;
    Mix_PlayChannel(kWatchChannel, silent_, -1);
}

bool SdlAudioDevice::live() {
    if (!open_ || lost_) return false;
    wake();
    return true;
}

void SdlAudioDevice::wake() {
    {
        std::lock_guard<std::mutex> lock(restLock_);
        // Counted afresh, so the mixer cannot go back to rest between this and the call into
        // the mixer that follows.
        quietFrames_ = 0;
        if (!resting_) return;
        resting_ = false;
    }
    restWake_.notify_one();
}

bool SdlAudioDevice::resting() const {
    std::lock_guard<std::mutex> lock(restLock_);
    return resting_;
}

void SdlAudioDevice::watch(int, void*, int len, void* self) {
    // On the mixer's thread, with the mixer's lock held: the mixer's own calls are safe here, and
    // while this waits the game's thread calls wake() before any of its own.
    auto* d = static_cast<SdlAudioDevice*>(self);
    bool heard = Mix_PlayingMusic() && !Mix_PausedMusic();
    for (int i = 1; i <= kChannels && !heard; ++i) heard = Mix_Playing(i) && !Mix_Paused(i);
    const int frameBytes = (SDL_AUDIO_BITSIZE(d->format_) / 8) * d->outChannels_;
    std::unique_lock<std::mutex> lock(d->restLock_);
    if (heard || frameBytes <= 0) {
        d->quietFrames_ = 0;
        return;
    }
    d->quietFrames_ += len / frameBytes;
    if (d->quietFrames_ >= static_cast<long>(kRestAfterSeconds * d->outRate_)) {
        d->resting_ = true;
        // Every buffer is silence until the wake. The wait ends now and then all the same, so
        // that a close the game did not announce (SDL shutting down) is never held up for long.
        d->restWake_.wait_for(lock, std::chrono::seconds(1), [d] { return !d->resting_; });
    }
    std::vector<Start> starts;
    starts.swap(d->starts_);
    const bool halt = std::exchange(d->haltAll_, false);
    lock.unlock();
    // Before the effects' channels are mixed, so they sound in this buffer.
    if (halt)
        for (int i = 1; i <= kChannels; ++i) Mix_HaltChannel(i);
    for (const Start& s : starts) d->start(s);
}

bool SdlAudioDevice::start(const Start& s) {
    Mix_Volume(s.channel, s.volume);
    Mix_SetPanning(s.channel, s.left, s.right);
    if (s.probe) Mix_RegisterEffect(s.channel, &SdlAudioDevice::probeEffect, nullptr, this);
    return Mix_PlayChannel(s.channel, s.chunk, s.loops) >= 0;
}

template <class Goes>
void SdlAudioDevice::freeEffects(Goes goes) {
    for (auto it = effects_.begin(); it != effects_.end();) {
        if (!goes(it->first, it->second)) {
            ++it;
            continue;
        }
        Mix_FreeChunk(it->second.chunk);
        it = effects_.erase(it);
    }
}

SdlAudioDevice::~SdlAudioDevice() {
    if (!open_) return;
    if (live()) {
        finishProbe();
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
    }
    freeEffects([](const std::string&, const Effect&) { return true; });
    for (auto& [path, m] : music_) Mix_FreeMusic(m);
    if (!lost_) Mix_CloseAudio();
    if (silent_) Mix_FreeChunk(silent_);
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudioDevice::deviceLost() {
    if (!live()) return false;
    finishProbe();
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    // The next output may mix at another rate or channel count: what was decoded for this one
    // goes, and is decoded again the next time it plays.
    freeEffects([](const std::string&, const Effect&) { return true; });
    for (auto& [path, m] : music_) Mix_FreeMusic(m);
    music_.clear();
    musicBytes_.clear();
    Mix_CloseAudio();
    lost_ = true;
    return true;
}

bool SdlAudioDevice::deviceBack() {
    if (!open_ || !lost_ || !openMixer()) return false;
    lost_ = false;
    if (musicOn_) {
        // From its start: where it had got to went with the old output.
        const bool paused = musicPaused_;
        playMusic(musicPath_, musicLoop_);
        if (paused) pauseMusic();
    }
    return true;
}

void SdlAudioDevice::trimLeadingSilence(Mix_Chunk* chunk) const {
    // Some MP3 decoders keep the encoder's leading padding (tens of milliseconds of silence);
    // a tap must sound at once whichever decoder this build has.
    if (format_ != AUDIO_S16SYS) return;
    const std::size_t frameBytes = 2 * static_cast<std::size_t>(outChannels_);
    const std::size_t frames = chunk->alen / frameBytes;
    // The mixer's buffers are malloc'ed and hold 16-bit samples.
    const auto* samples = reinterpret_cast<const std::int16_t*>(chunk->abuf);
    const std::size_t lead =
        quietLeadFrames(samples, frames, outChannels_, static_cast<std::size_t>(outRate_ / 10));
    if (lead == 0 || lead >= frames) return;
    const std::size_t cut = lead * frameBytes;
    std::memmove(chunk->abuf, chunk->abuf + cut, chunk->alen - cut);
    chunk->alen -= static_cast<Uint32>(cut);
}

std::size_t SdlAudioDevice::bytesPerSecond() const {
    return static_cast<std::size_t>(outRate_) * static_cast<std::size_t>(outChannels_) *
           (SDL_AUDIO_BITSIZE(format_) / 8);
}

std::size_t SdlAudioDevice::budgetLeft() const {
    const std::size_t used = decodedBytes() + musicBytesHeld();
    return used >= decodeBudget_ ? 0 : decodeBudget_ - used;
}

void SdlAudioDevice::refuse(const std::string& path, const std::string& why) {
    broken_[path] = true;
    if (engine::Engine* e = engine::Engine::currentOrNull()) e->reportBrokenAsset(path, why);
}

// Silent this time, and no fault to report: a later play reads it again.
bool SdlAudioDevice::notYet(const std::string& path) {
    if (!files_ || !files_->arriving(path)) return false;
    late_.insert(path);
    return true;
}

void SdlAudioDevice::filesArrived() {
    bool musicCame = false;
    for (auto it = late_.begin(); it != late_.end();) {
        if (files_ && files_->arriving(*it)) {
            ++it;
            continue;
        }
        musicCame = musicCame || *it == musicPath_;
        it = late_.erase(it);
    }
    // Nothing of it played yet (what was playing before it was asked for may still be).
    if (musicCame && musicOn_) {
        const bool paused = musicPaused_;
        playMusic(musicPath_, musicLoop_);
        if (paused) pauseMusic();
    }
}

Mix_Chunk* SdlAudioDevice::decodeEffect(const std::string& path,
                                        [[maybe_unused]] std::vector<std::uint8_t>& samples) {
    Bytes bytes;
    std::string why;
    if (!readSound(path, bytes, why)) {
        if (!notYet(path)) refuse(path, "unplayable sound effect (" + why + ")");
        return nullptr;
    }
    const std::size_t longest =
        static_cast<std::size_t>(kMaxEffectSeconds * static_cast<double>(bytesPerSecond()));
    const std::size_t room = std::min(budgetLeft(), longest);
    // Its length before anything is decoded: an hour-long file as a tap's sound would take the
    // first frame seconds and a gigabyte. An MP3's frames are counted (a Xing header can claim two
    // frames over hours of them, and an ID3 tag of cover art is no sound); other kinds say it in a
    // header that their size bounds.
    double declared = -1;
    if (looksLikeMp3(bytes)) {
        declared = mp3Seconds(bytes.data(), bytes.size(),
                              static_cast<double>(room) / static_cast<double>(bytesPerSecond()));
    } else if (Mix_Music* probe = Mix_LoadMUS_RW(
                   SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1)) {
        declared = Mix_MusicDuration(probe);
        Mix_FreeMusic(probe);
    }
    // `counted`: found by counting or decoding, which stop just past what is allowed, so the
    // file holds more than `seconds` (perhaps hours more).
    const auto tooMuch = [&](double seconds, bool counted = false) {
        char buf[160];
        const char* more = counted ? "more than " : "";
        if (seconds > kMaxEffectSeconds) {
            std::snprintf(buf, sizeof buf,
                          "%s%.1f s of sound: longer than the %.0f s an effect may last", more,
                          counted ? kMaxEffectSeconds : seconds, kMaxEffectSeconds);
        } else {
            std::snprintf(buf, sizeof buf,
                          "%s%.1f s of sound: more than is left of the %.1f MiB sound budget", more,
                          seconds, static_cast<double>(decodeBudget_) / (1 << 20));
        }
        return std::string(buf);
    };
    if (declared > kMaxEffectSeconds ||
        (declared > 0 && declared * static_cast<double>(bytesPerSecond()) > room)) {
        refuse(path, "sound effect refused (" + tooMuch(declared, looksLikeMp3(bytes)) + ")");
        return nullptr;
    }
#if defined(TINYSTAGE_MPG123)
    if (looksLikeMp3(bytes) && format_ == AUDIO_S16SYS) {
        double seconds = 0;
        switch (decodeMp3InPieces(bytes, room, outRate_, outChannels_, samples, seconds)) {
            case Mp3Decode::Decoded:
                if (Mix_Chunk* chunk =
                        Mix_QuickLoad_RAW(samples.data(), static_cast<Uint32>(samples.size())))
                    return chunk;
                refuse(path, std::string("unplayable sound effect (") + Mix_GetError() + ")");
                return nullptr;
            case Mp3Decode::TooLong:
                refuse(path, "sound effect refused (" + tooMuch(seconds, true) + ")");
                return nullptr;
            case Mp3Decode::Unreadable:
                break;  // the mixer's own reading says what is wrong with it
        }
    }
#endif
    // Decoded whole here, so the file's bytes can go as soon as it is done.
    Mix_Chunk* chunk =
        Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
    if (!chunk) {
        refuse(path, std::string("unplayable sound effect (") + Mix_GetError() + ")");
        return nullptr;
    }
    // A file that declared less than it holds is found out here, and let go at once.
    if (chunk->alen > room) {
        const double seconds =
            static_cast<double>(chunk->alen) / static_cast<double>(bytesPerSecond());
        Mix_FreeChunk(chunk);
        refuse(path, "sound effect refused (" + tooMuch(seconds) + ")");
        return nullptr;
    }
    return chunk;
}

SdlAudioDevice::Effect* SdlAudioDevice::effect(const std::string& path, float pitch) {
    if (broken_.count(path)) return nullptr;
    auto it = effects_.find(path);
    if (it == effects_.end()) {
        Mix_Chunk* chunk = nullptr;
        std::vector<std::uint8_t> samples;
        try {
            chunk = decodeEffect(path, samples);
        } catch (const std::bad_alloc&) {
            refuse(path, "unplayable sound effect (out of memory)");
        }
        if (!chunk) return nullptr;
        trimLeadingSilence(chunk);
        try {
            // The chunk points into `samples`, whose buffer moves with it.
            it = effects_.emplace(path, Effect{chunk, std::move(samples)}).first;
        } catch (const std::bad_alloc&) {
            Mix_FreeChunk(chunk);
            refuse(path, "unplayable sound effect (out of memory)");
            return nullptr;
        }
    }
    if (std::abs(pitch - 1.0f) < 1e-3f || pitch <= 0 || format_ != AUDIO_S16SYS) return &it->second;

    // Another pitch: the sound resampled once, played faster (higher) or slower (lower).
    char key[32];
    std::snprintf(key, sizeof key, "@%.3f", static_cast<double>(pitch));
    const std::string keyed = path + key;
    if (auto k = effects_.find(keyed); k != effects_.end()) return &k->second;
    const Mix_Chunk* base = it->second.chunk;
    // A pitched copy that would not fit the budget: the sound plays at its own pitch instead.
    if (static_cast<double>(base->alen) / pitch > static_cast<double>(budgetLeft()))
        return &it->second;
    try {
        const std::size_t inFrames = base->alen / (2 * static_cast<std::size_t>(outChannels_));
        std::vector<std::int16_t> in(inFrames * outChannels_);
        std::memcpy(in.data(), base->abuf, in.size() * 2);
        const std::vector<std::int16_t> out =
            resampleForPitch(in.data(), inFrames, outChannels_, pitch);
        Effect e;
        e.pitched = true;
        e.samples.resize(out.size() * 2);
        std::memcpy(e.samples.data(), out.data(), e.samples.size());
        e.chunk = Mix_QuickLoad_RAW(e.samples.data(), static_cast<Uint32>(e.samples.size()));
        if (!e.chunk) return &it->second;
        return &effects_.emplace(keyed, std::move(e)).first->second;
    } catch (const std::bad_alloc&) {
        return &it->second;
    }
}

std::size_t SdlAudioDevice::musicBytesHeld() const {
    std::size_t total = 0;
    for (const auto& [path, bytes] : musicBytes_) total += bytes->size();
    return total;
}

void SdlAudioDevice::releaseStoppedMusic() {
    for (auto it = music_.begin(); it != music_.end();) {
        if (Mix_PlayingMusic() && it->second == current_) {
            ++it;
            continue;
        }
        if (it->second == current_) current_ = nullptr;
        Mix_FreeMusic(it->second);
        musicBytes_.erase(it->first);
        it = music_.erase(it);
    }
}

Mix_Music* SdlAudioDevice::music(const std::string& path) {
    if (auto it = music_.find(path); it != music_.end()) return it->second;
    if (broken_.count(path)) return nullptr;
    try {
        // Music is decoded as it plays, so its bytes stay for as long as the music does; they
        // count against the sound budget, and music that is not playing goes first to make room.
        auto bytes = std::make_unique<Bytes>();
        std::string why;
        if (!readSound(path, *bytes, why)) {
            if (!notYet(path)) refuse(path, "unplayable music (" + why + ")");
            return nullptr;
        }
        if (bytes->size() > budgetLeft()) releaseStoppedMusic();
        if (bytes->size() > budgetLeft()) {
            refuse(path, "music refused (its file is more than is left of the sound budget)");
            return nullptr;
        }
        Mix_Music* m =
            Mix_LoadMUS_RW(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())), 1);
        if (!m) {
            refuse(path, std::string("unplayable music (") + Mix_GetError() + ")");
            return nullptr;
        }
        music_.emplace(path, m);
        musicBytes_.emplace(path, std::move(bytes));
        return m;
    } catch (const std::bad_alloc&) {
        refuse(path, "unplayable music (out of memory)");
        return nullptr;
    }
}

bool SdlAudioDevice::readSound(const std::string& name, Bytes& out, std::string& why) {
    try {
        if (!files_) {
            why = "no file access";
            return false;
        }
        if (!files_->read(name, kMaxSoundFileBytes, out, why)) return false;
        if (out.empty()) why = "empty file";
        return !out.empty();
    } catch (const std::bad_alloc&) {
        out.clear();
        why = "out of memory";
        return false;
    }
}

bool SdlAudioDevice::playMusic(const std::string& path, bool loop) {
    musicPath_ = path;
    musicLoop_ = loop;
    musicOn_ = true;
    musicPaused_ = false;
    if (!live()) return true;
    Mix_Music* m = music(path);
    if (!m) return late_.count(path) != 0;
    Mix_VolumeMusic(toMixVolume(musicVolume_));
    current_ = m;
    return Mix_PlayMusic(m, loop ? -1 : 1) == 0;
}

void SdlAudioDevice::stopMusic() {
    musicOn_ = false;
    if (live()) Mix_HaltMusic();
}

void SdlAudioDevice::pauseMusic() {
    musicPaused_ = true;
    if (live()) Mix_PauseMusic();
}

void SdlAudioDevice::resumeMusic() {
    musicPaused_ = false;
    if (live()) Mix_ResumeMusic();
}

void SdlAudioDevice::setMusicVolume(float volume) {
    musicVolume_ = volume;
    if (live()) Mix_VolumeMusic(toMixVolume(volume));
}

SdlAudioDevice::Effect* SdlAudioDevice::decoded(const std::string& path, float pitch) {
    std::string key = path;
    if (!(std::abs(pitch - 1.0f) < 1e-3f || pitch <= 0 || format_ != AUDIO_S16SYS)) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, "@%.3f", static_cast<double>(pitch));
        key += suffix;
    }
    const auto it = effects_.find(key);
    return it == effects_.end() ? nullptr : &it->second;
}

bool SdlAudioDevice::playEffect(const std::string& path, bool loop, float pitch, float pan,
                                float gain) {
    if (!open_ || lost_) return true;
    const float p = std::clamp(pan, -1.0f, 1.0f);
    Start s;
    s.loops = loop ? -1 : 0;
    s.volume = toMixVolume(gain);
    s.left = static_cast<Uint8>(std::lround(255 * (p > 0 ? 1 - p : 1)));
    s.right = static_cast<Uint8>(std::lround(255 * (p < 0 ? 1 + p : 1)));
    {
        // Resting, the mixer's thread holds the mixer's lock: a sound decoded already is handed
        // to it to start as it wakes, in the very buffer it mixes next.
        std::unique_lock<std::mutex> lock(restLock_);
        if (resting_) {
            Effect* e = decoded(path, pitch);
            if (e) {
                s.chunk = e->chunk;
                // Nothing is playing (paused sounds aside), and the mixer is held still.
                for (int i = 1; i <= kChannels && !s.channel; ++i) {
                    const bool taken = std::any_of(starts_.begin(), starts_.end(),
                                                   [i](const Start& o) { return o.channel == i; });
                    if (!taken && (haltAll_ || !Mix_Playing(i))) s.channel = i;
                }
                if (!s.channel) return true;
                if (probeArmed_.load() && probeChannel_ < 0) {
                    probeChannel_ = s.channel;
                    s.probe = true;
                }
                starts_.push_back(s);
                resting_ = false;
                quietFrames_ = 0;
                lock.unlock();
                restWake_.notify_one();
                return true;
            }
        }
    }
    if (!live()) return true;
    // Before decoding, so that the song played last makes room for this one.
    const auto known = effects_.find(path);
    releaseStoppedSongs(known != effects_.end() ? known->second.chunk : nullptr);
    Effect* e = effect(path, pitch);
    if (!e) return late_.count(path) != 0;
    s.chunk = e->chunk;
    // Pick the channel first so its gain and pan are in place before its first sample is mixed.
    for (int i = 1; i <= kChannels; ++i) {
        if (!Mix_Playing(i)) {
            s.channel = i;
            break;
        }
    }
    if (!s.channel) return true;  // every channel busy: this tap stays silent, none is cut off
    if (probeArmed_.load() && probeChannel_ < 0) {
        probeChannel_ = s.channel;
        s.probe = true;
    }
    return start(s);
}

// The effects' channels only: the watch's sound plays on.
void SdlAudioDevice::stopAllEffects() {
    if (!open_ || lost_) return;
    {
        // Resting, nothing is heard: the halt (of sounds paused, if any) waits for the wake, and
        // a tap that stops the last note before it plays its own still sounds in one buffer.
        std::lock_guard<std::mutex> lock(restLock_);
        if (resting_) {
            haltAll_ = true;
            starts_.clear();
            return;
        }
    }
    if (!live()) return;
    for (int i = 1; i <= kChannels; ++i) Mix_HaltChannel(i);
}

void SdlAudioDevice::pauseAllEffects() {
    if (!open_ || lost_ || resting()) return;  // resting, nothing plays to be paused
    if (!live()) return;
    for (int i = 1; i <= kChannels; ++i) Mix_Pause(i);
}

void SdlAudioDevice::resumeAllEffects() {
    if (!live()) return;
    for (int i = 1; i <= kChannels; ++i) Mix_Resume(i);
}

bool SdlAudioDevice::preloadEffect(const std::string& path) {
    if (!live()) return true;
    Effect* e = effect(path, 1.0f);
    if (e) e->preloaded = true;
    return e != nullptr || late_.count(path) != 0;
}

void SdlAudioDevice::releaseStoppedSongs(const Mix_Chunk* keep) {
    const double longest = kKeptSongSeconds * static_cast<double>(bytesPerSecond());
    freeEffects([&](const std::string&, const Effect& e) {
        // The channels are asked last, and only about a long sound: each question takes the
        // mixer's lock, which a tap's sound would otherwise wait for behind the mixing thread.
        const auto playing = [&e] {
            for (int i = 1; i <= kChannels; ++i)
                if (Mix_Playing(i) && Mix_GetChunk(i) == e.chunk) return true;
            return false;
        };
        return !(e.chunk == keep || e.preloaded || e.chunk->alen < longest || playing());
    });
}

void SdlAudioDevice::releaseEffectsExcept(const std::set<std::string>& keep) {
    if (!live()) return;
    std::set<const Mix_Chunk*> playing;
    for (int i = 1; i <= kChannels; ++i) {
        if (Mix_Playing(i)) playing.insert(Mix_GetChunk(i));
    }
    freeEffects([&](const std::string& key, const Effect& e) {
        // A pitched copy goes with the sound it was made from ("path@pitch").
        const std::string path = e.pitched ? key.substr(0, key.rfind('@')) : key;
        return !(keep.count(path) || playing.count(e.chunk));
    });
}

std::size_t SdlAudioDevice::decodedBytes() const {
    std::size_t total = 0;
    for (const auto& [path, e] : effects_) total += e.chunk ? e.chunk->alen : 0;
    return total;
}

void SdlAudioDevice::armProbe() {
    finishProbe();
    probeHit_.store(0);
    probeArmed_.store(true);
}

void SdlAudioDevice::finishProbe() {
    probeArmed_.store(false);
    // Asked first, so that arming the probe does not wake a resting mixer.
    if (probeChannel_ >= 0 && live())
        Mix_UnregisterEffect(probeChannel_, &SdlAudioDevice::probeEffect);
    probeChannel_ = -1;
}

void SdlAudioDevice::probeEffect(int, void* stream, int len, void* self) {
    // Runs on the mixer's thread with this channel's samples for the buffer being mixed now: it
    // only reads them, and never calls back into the mixer.
    auto* d = static_cast<SdlAudioDevice*>(self);
    if (!d->probeArmed_.load(std::memory_order_relaxed)) return;
    const Uint64 now = SDL_GetPerformanceCounter();
    const int bytesPerSample = SDL_AUDIO_BITSIZE(d->format_) / 8;
    if (bytesPerSample <= 0) return;
    const int frameBytes = bytesPerSample * d->outChannels_;
    const auto* bytes = static_cast<const std::uint8_t*>(stream);
    for (int off = 0; off + frameBytes <= len; off += frameBytes) {
        for (int c = 0; c < d->outChannels_; ++c) {
            if (magnitude(bytes + off + c * bytesPerSample, d->format_) > kAudible) {
                // The sample leaves the mixer this many frames into the buffer.
                const double seconds = static_cast<double>(off / frameBytes) / d->outRate_;
                d->probeHit_.store(
                    now + static_cast<Uint64>(seconds *
                                              static_cast<double>(SDL_GetPerformanceFrequency())));
                d->probeArmed_.store(false);
                return;
            }
        }
    }
}

std::unique_ptr<engine::AudioDevice> openAudioDevice(int bufferFrames) {
    auto device = std::make_unique<SdlAudioDevice>(bufferFrames);
    if (device->isOpen()) return device;
    std::fprintf(stderr, "tinystage: no sound (%s); playing silently\n",
                 device->openError().c_str());
    return std::make_unique<engine::null::AudioDevice>();
}

}  // namespace engine::sdl
