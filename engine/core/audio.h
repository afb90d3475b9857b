// Sound with the engine's two-part model: one background-music track and any number of sound
// effects. The game talks to the `Audio` facade by file name, and so does the facade to a backend
// (`AudioDevice`). The music volume belongs to the facade, so it outlives every screen.
#pragma once

#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace engine {

class Engine;
class FileAccess;

// Sounds are named as in the asset store ("click.mp3"); a device reads their bytes through the
// file access the engine hands it.
class AudioDevice {
  public:
    // What a device that decodes effects ahead holds at most unless told otherwise: decoded
    // sound in bytes (seven times every effect of the game together), and the longest effect in
    // seconds (the game's are a few seconds; music is streamed, never decoded whole). An effect
    // past either is refused with one log line and stays silent.
    static constexpr std::size_t kDefaultDecodeBudget = std::size_t{128} << 20;
    static constexpr double kMaxEffectSeconds = 60;

    virtual ~AudioDevice() = default;
    void setFiles(FileAccess* files) { files_ = files; }
    void setDecodeBudget(std::size_t bytes) { decodeBudget_ = bytes; }
    std::size_t decodeBudget() const { return decodeBudget_; }
    // Each returns false when the file cannot be played (missing or undecodable).
    virtual bool playMusic(const std::string& path, bool loop) = 0;
    virtual void stopMusic() = 0;  // keeps the decoded data
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual void setMusicVolume(float volume) = 0;  // 0..1
    virtual bool playEffect(const std::string& path, bool loop, float pitch, float pan,
                            float gain) = 0;
    virtual void stopAllEffects() = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    // Decodes ahead of time so that a later play starts at once.
    virtual bool preloadEffect(const std::string& path) = 0;
    // Frees the decoded effects whose paths are not in `keep`, except those playing now.
    virtual void releaseEffectsExcept(const std::set<std::string>& /*keep*/) {}

  protected:
    FileAccess* files_ = nullptr;
    std::size_t decodeBudget_ = kDefaultDecodeBudget;
};

class Audio {
  public:
    Audio(Engine& engine, AudioDevice& device) : engine_(engine), device_(&device) {}
    void setDevice(AudioDevice& device) { device_ = &device; }
    AudioDevice& device() { return *device_; }

    void playBackgroundMusic(const std::string& file, bool loop);
    void stopBackgroundMusic();  // keeps the music loaded
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void setBackgroundMusicVolume(float volume);
    float backgroundMusicVolume() const { return musicVolume_; }

    void playEffect(const std::string& file, bool loop = false, float pitch = 1.0f,
                    float pan = 0.0f, float gain = 1.0f);
    void stopAllEffects();
    void pauseAllEffects();
    void resumeAllEffects();
    void preloadEffect(const std::string& file);

    // Decodes `file` now and keeps it decoded for as long as the returned hold lives (a screen
    // keeps the holds of the sounds its taps play).
    using EffectHold = std::shared_ptr<const std::string>;
    EffectHold holdEffect(const std::string& file);
    // Frees every decoded effect that no hold keeps and that is not playing: called when a
    // screen is destroyed, so a screen's sounds go with it unless the next one holds them too.
    void releaseUnheldEffects();

  private:
    Engine& engine_;
    AudioDevice* device_;
    float musicVolume_ = 1.0f;
    std::vector<std::weak_ptr<const std::string>> holds_;
};

}  // namespace engine
