// The engine context: the one process-wide object that holds the stage, the clock's timers and
// actions, input, audio, the host bridge, the caches and the random source. Making an Engine makes
// it current; tests make a fresh one each. Backends are plugged in as plain pointers and must
// outlive the engine.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/action.h"
#include "engine/core/audio.h"
#include "engine/core/host.h"
#include "engine/core/images.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scheduler.h"
#include "engine/core/stage.h"
#include "engine/core/trace.h"

namespace engine {

class Application;
class ParticleSystem;
struct ParticleDescription;

struct Backends {
    Renderer* renderer = nullptr;
    AudioDevice* audio = nullptr;
    HostBridge* host = nullptr;
    TraceSink* trace = nullptr;
};

class Engine {
  public:
    explicit Engine(Backends backends = {}, std::string assetRoot = {});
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
    Renderer* renderer() const { return renderer_; }
    void setRenderer(Renderer* r) { renderer_ = r; }
    void setAudioDevice(AudioDevice* d) { audio_.setDevice(d); }
    void setHostBridge(HostBridge* h) { host_.setBridge(h); }
    void setTraceSink(TraceSink* t) { trace_.setSink(t); }

    Application* application() const { return app_; }
    void setApplication(Application* app) { app_ = app; }

    const std::string& assetRoot() const { return assetRoot_; }
    void setAssetRoot(std::string dir);
    std::string assetPath(const std::string& file) const;
    // Logs a missing or unreadable asset and traces it, the first time only.
    void reportBrokenAsset(const std::string& file, const std::string& why);

    std::shared_ptr<const ParticleDescription> particleDescription(const std::string& file);

    // Particle systems that still emit or have live particles; stepped with the actions.
    void registerParticles(ParticleSystem* p);
    void unregisterParticles(ParticleSystem* p);
    void updateParticles(long frame, double dt);
    std::size_t activeParticleSystems() const;

    // Live counts, for soak tests and benchmarks.
    static std::size_t liveNodes();
    static void nodeCreated();
    static void nodeDestroyed();

  private:
    static inline Engine* current_ = nullptr;
    static inline std::size_t liveNodes_ = 0;

    std::string assetRoot_;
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
    struct ParticleEntry {
        ParticleSystem* system;
        long armedFrame;
    };
    std::vector<ParticleEntry> particles_;
    bool updatingParticles_ = false;
    // Declared last: scenes go first, while everything they unregister from still exists.
    std::unique_ptr<Stage> stage_;
    Engine* previous_ = nullptr;
};

}  // namespace engine
