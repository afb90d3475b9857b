// Calls out of the game into its host application: static void methods looked up by class path,
// name and signature. (Opening an address is the platform's.)
#pragma once

#include <string>

namespace engine {

class Engine;

class HostBridge {
  public:
    virtual ~HostBridge() = default;
    // Calls the method when the host has it; returns whether it was found.
    virtual bool callStaticVoidMethod(const std::string& classPath, const std::string& method,
                                      const std::string& signature) = 0;
};

class Host {
  public:
    Host(Engine& engine, HostBridge& bridge) : engine_(engine), bridge_(&bridge) {}
    void setBridge(HostBridge& bridge) { bridge_ = &bridge; }

    // A method the host lacks is skipped; the engine logs one line for it.
    void callStaticVoidMethod(const std::string& classPath, const std::string& method,
                              const std::string& signature);

  private:
    Engine& engine_;
    HostBridge* bridge_;
};

}  // namespace engine
