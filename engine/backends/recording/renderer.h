// The recording backend's renderer: keeps a count of the frames drawn and what the last one held,
// so a test can see that drawing happened without a window.
#pragma once

#include <cstddef>

#include "engine/core/backends.h"
#include "engine/core/draw_list.h"

namespace engine {

class RecordingRenderer final : public Renderer {
  public:
    void render(const DrawList& frame) override;
    std::size_t framesDrawn() const { return frames_; }
    std::size_t lastQuadCount() const { return lastQuads_; }

  private:
    std::size_t frames_ = 0;
    std::size_t lastQuads_ = 0;
};

}  // namespace engine
