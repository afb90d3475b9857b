// The null backend's host: it has no methods at all, so every call is skipped.
#pragma once

#include "engine/core/host.h"

namespace engine::null {

class HostBridge final : public engine::HostBridge {
  public:
    bool callStaticVoidMethod(const std::string&, const std::string&, const std::string&) override {
        return false;
    }
};

}  // namespace engine::null
