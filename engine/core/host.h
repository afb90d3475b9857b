// Calls out of the game into its host application: static void methods looked up by class path,
// name and signature, and opening an address in the system's browser or store.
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
    // Hands the address to the system; returns whether it was taken.
    virtual bool openURL(const std::string& url) = 0;
};

// A host with no methods at all and no browser.
class NullHostBridge final : public HostBridge {
  public:
    bool callStaticVoidMethod(const std::string&, const std::string&, const std::string&) override {
        return false;
    }
    bool openURL(const std::string&) override { return false; }
};

class Host {
  public:
    explicit Host(Engine& engine) : engine_(engine) {}
    void setBridge(HostBridge* bridge) { bridge_ = bridge ? bridge : &null_; }

    // A method the host lacks is skipped; the engine logs one line for it.
    void callStaticVoidMethod(const std::string& classPath, const std::string& method,
                              const std::string& signature);
    bool openURL(const std::string& url);

  private:
    Engine& engine_;
    NullHostBridge null_;
    HostBridge* bridge_ = &null_;
};

}  // namespace engine
