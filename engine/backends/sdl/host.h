// The SDL backend's host: a desktop or a browser has no host activity, so the methods the game is
// known to call are answered and do nothing (there are no advertisements to show); any other
// method is not found.
#pragma once

#include <set>
#include <string>

#include "engine/core/host.h"

namespace engine::sdl {

class SdlHostBridge final : public HostBridge {
  public:
    // Answers "classPath.method" of this signature from now on.
    void addMethod(const std::string& classPath, const std::string& method,
                   const std::string& signature);
    bool callStaticVoidMethod(const std::string& classPath, const std::string& method,
                              const std::string& signature) override;

  private:
    std::set<std::string> known_;
};

}  // namespace engine::sdl
