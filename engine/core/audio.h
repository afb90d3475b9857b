// Sound with the engine's two-part model: one background-music track and any number of sound
// effects. The game talks to the `Audio` facade by file name; a backend (`AudioDevice`) plays
// resolved paths. The music volume belongs to the facade, so it outlives every screen.
#pragma once

#include <string>

namespace engine {

class Engine;

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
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
};

// Plays nothing; used when no device could be opened.
class SilentAudioDevice final : public AudioDevice {
public:
    bool playMusic(const std::string&, bool) override { return true; }
    void stopMusic() override {}
    void pauseMusic() override {}
    void resumeMusic() override {}
    void setMusicVolume(float) override {}
    bool playEffect(const std::string&, bool, float, float, float) override { return true; }
    void stopAllEffects() override {}
    void pauseAllEffects() override {}
    void resumeAllEffects() override {}
    bool preloadEffect(const std::string&) override { return true; }
};

class Audio {
public:
    explicit Audio(Engine& engine) : engine_(engine) {}
    void setDevice(AudioDevice* device) { device_ = device ? device : &silent_; }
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

private:
    std::string resolve(const std::string& file) const;

    Engine& engine_;
    SilentAudioDevice silent_;
    AudioDevice* device_ = &silent_;
    float musicVolume_ = 1.0f;
};

}  // namespace engine
