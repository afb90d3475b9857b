// The engine context: the one process-wide object that holds the stage, the clock's timers and
// actions, input, audio, the host bridge, the platform, the asset store, the caches and the random
// source. Making an Engine makes it current; tests make a fresh one each. Backends (backends.h) are
// plugged in as plain pointers and must outlive the engine; each one left out is the null
// backend's.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/core/action.h"
#include "engine/core/audio.h"
#include "engine/core/backends.h"
#include "engine/core/files.h"
#include "engine/core/held.h"
#include "engine/core/host.h"
#include "engine/core/images.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/null/audio.h"
#include "engine/core/null/files.h"
#include "engine/core/null/host.h"
#include "engine/core/null/platform.h"
#include "engine/core/platform.h"
#include "engine/core/random.h"
#include "engine/core/scheduler.h"
#include "engine/core/stage.h"
#include "engine/core/trace.h"

namespace engine {

class Application;
class ParticleSystem;
struct ParticleDescription;

class Engine {
  public:
    explicit Engine(Backends backends = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& current();
    static Engine* currentOrNull() { return current_; }

    Stage& stage() { return *stage_; }
    Scheduler& scheduler() { return scheduler_; }
    ActionManager& actions() { return actions_; }
    EventDispatcher& events() { return events_; }
    Audio& audio() { return audio_; }
    Host& host() { return host_; }
    ImageCache& images() { return images_; }
    Random& random() { return random_; }
    Trace& trace() { return trace_; }
    Log& log() { return log_; }
    Platform& platform() { return *platform_; }
    FileAccess& files() { return *files_; }
    Renderer* renderer() const { return renderer_; }
    void setRenderer(Renderer* r) { renderer_ = r; }
    void setAudioDevice(AudioDevice* d);
    void setHostBridge(HostBridge* h) { host_.setBridge(h ? *h : nullHost_); }
    void setTraceSink(TraceSink* t) { trace_.setSink(t); }
    void setPlatform(Platform* p) { platform_ = p ? p : &nullPlatform_; }
    void setFiles(FileAccess* f);

    Application* application() const { return app_; }
    void setApplication(Application* app) { app_ = app; }

    // Shortest time between two addresses handed to the platform, in seconds of the platform's
    // clock: a child holding the store button down gets one browser window, not seven.
    static constexpr double kOpenUrlSpacing = 3.0;
    // Traces the address and hands it to the platform; returns whether it was taken. A request
    // sooner than kOpenUrlSpacing after the last address handed over is dropped (not traced).
    bool openURL(const std::string& url);

    // Reads an asset through the file access; false (with the reason) when it cannot be had.
    bool readAsset(const std::string& file, std::size_t maxBytes, Bytes& out, std::string& why);
    // Logs a missing or unreadable asset and traces it, the first time only.
    void reportBrokenAsset(const std::string& file, const std::string& why);

    std::shared_ptr<const ParticleDescription> particleDescription(const std::string& file);

    // Particle systems that still emit or have live particles; stepped with the actions.
    void registerParticles(ParticleSystem* p);
    void unregisterParticles(ParticleSystem* p);
    void updateParticles(long frame, double dt);
    std::size_t activeParticleSystems() const;

    // One object of each type for the application's own state (its settings), made on first use
    // and gone with the context, so a fresh engine starts from the defaults.
    template <class T>
    T& context() {
        std::shared_ptr<void>& slot = context_[std::type_index(typeid(T))];
        if (!slot) slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }

    // Nodes alive in this context, for soak tests and benchmarks.
    std::size_t liveNodes() const { return liveNodes_; }
    void nodeCreated() { ++liveNodes_; }
    void nodeDestroyed() { --liveNodes_; }

  private:
    static inline Engine* current_ = nullptr;

    // The fallbacks for backends left out; declared first so they outlive everything using them.
    null::AudioDevice nullAudio_;
    null::HostBridge nullHost_;
    null::Platform nullPlatform_;
    null::FileAccess nullFiles_;
    Platform* platform_ = &nullPlatform_;
    FileAccess* files_ = &nullFiles_;
    std::size_t liveNodes_ = 0;
    std::map<std::type_index, std::shared_ptr<void>> context_;
    Log log_;
    Trace trace_;
    Random random_;
    ImageCache images_;
    std::map<std::string, std::shared_ptr<const ParticleDescription>, std::less<>> particleDescs_;
    Scheduler scheduler_;
    ActionManager actions_;
    EventDispatcher events_;
    Audio audio_;
    Host host_;
    Renderer* renderer_ = nullptr;
    Application* app_ = nullptr;
    std::optional<double> lastUrlOpened_;  // platform clock
    struct ParticleEntry {
        ParticleSystem* target;
        long armedFrame;
        bool removed = false;
    };
    HeldEntries<ParticleEntry> particles_;
    // Declared last: scenes go first, while everything they unregister from still exists.
    std::unique_ptr<Stage> stage_;
    Engine* previous_ = nullptr;
};

}  // namespace engine
