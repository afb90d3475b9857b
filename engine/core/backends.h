// The interfaces a platform fills in to run the game, all named here: a port starts from this
// header (and engine/backends/template/, a skeleton of each). The engine takes them as a Backends;
// each one a host leaves out is the null backend's (engine/core/null/), which does nothing.
#pragma once

#include "engine/core/audio.h"     // AudioDevice: music and effects, by asset name
#include "engine/core/files.h"     // FileAccess: the asset store, read by name
#include "engine/core/host.h"      // HostBridge: calls into the host application
#include "engine/core/platform.h"  // Platform: the frame, a clock, input, quitting, addresses
#include "engine/core/trace.h"     // TraceSink: where the trace's events go

namespace engine {

struct DrawList;

// A backend that paints a frame's draw list.
class Renderer {
  public:
    virtual ~Renderer() = default;
    virtual void render(const DrawList& frame) = 0;
};

// A host's backends, as plain pointers that must outlive the engine. With no renderer nothing is
// painted and with no trace sink nothing is traced; any other left out is the null backend's.
struct Backends {
    Renderer* renderer = nullptr;
    AudioDevice* audio = nullptr;
    HostBridge* host = nullptr;
    TraceSink* trace = nullptr;
    Platform* platform = nullptr;
    FileAccess* files = nullptr;
};

}  // namespace engine
