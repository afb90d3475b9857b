// Template backend, host calls: the skeleton for calls into the host application (on Android,
// static Java methods found by class path, name and signature).
#pragma once

#include "engine/core/host.h"

namespace engine::templ {

class HostBridge final : public engine::HostBridge {
  public:
    // Call the method when the host has it and return true; return false when it has none (the
    // engine logs one line and the game goes on). Never let a host-side failure escape.
    bool callStaticVoidMethod(const std::string& classPath, const std::string& method,
                              const std::string& signature) override;
};

}  // namespace engine::templ
