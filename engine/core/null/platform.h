// The null backend's platform: a 1024 x 768 frame, a clock that stands still, no input, no
// browser; it quits only when asked.
#pragma once

#include "engine/core/platform.h"

namespace engine::null {

class Platform final : public engine::Platform {
  public:
    Size frameSize() const override { return {1024, 768}; }
    double now() const override { return 0; }
    void takeInput(Engine&) override {}
    bool quitRequested() const override { return quit_; }
    void requestQuit() override { quit_ = true; }
    bool openURL(const std::string&) override { return false; }

  private:
    bool quit_ = false;
};

}  // namespace engine::null
