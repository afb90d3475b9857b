// The recording backend's sound: plays nothing and remembers every call, for tests and the
// headless runner. It checks, once per name, that each file can be read and is not empty, so a
// missing sound is reported as it would be by a real device.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/backends/recording/recent.h"
#include "engine/core/audio.h"

namespace engine {

class RecordingAudioDevice final : public AudioDevice {
  public:
    struct Call {
        std::string what;  // "music", "music_stop", "effect", "effects_stop", ...
        std::string file;  // file name (the path's last part) for music and effect
        bool loop = false;
        float value = 0;  // volume for "music_volume"
    };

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

    // The latest calls in order: at least the last `window` (kRecentCalls unless set; recent.h).
    const std::vector<Call>& calls() const { return calls_; }
    void setCallWindow(std::size_t window) { window_ = window > 0 ? window : 1; }
    void clear() { calls_.clear(); }
    // Names of the effects played, in order.
    std::vector<std::string> effects() const;
    std::vector<std::string> whats() const;
    const std::string& currentMusic() const { return music_; }
    bool musicPlaying() const { return musicPlaying_; }
    float musicVolume() const { return volume_; }
    // Names of the effects decoded ahead (preloadEffect) and not released since; kept through
    // clear().
    const std::set<std::string>& preloaded() const { return preloaded_; }
    // When false, files are not looked at (tests without assets).
    void setCheckFiles(bool on) { checkFiles_ = on; }

  private:
    void record(Call call);
    bool usable(const std::string& path);

    std::vector<Call> calls_;
    std::size_t window_ = kRecentCalls;
    std::string music_;
    bool musicPlaying_ = false;
    float volume_ = 1;
    bool checkFiles_ = true;
    std::map<std::string, bool, std::less<>> usable_;
    std::set<std::string> preloaded_;
};

}  // namespace engine
