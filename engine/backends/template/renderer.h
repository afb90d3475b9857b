// Template backend, drawing: the skeleton for painting one frame's draw list.
#pragma once

#include "engine/core/backends.h"
#include "engine/core/draw_list.h"

namespace engine::templ {

class Renderer final : public engine::Renderer {
  public:
    // Paint `frame.quads` in order over a cleared frame: each quad is an image (RGBA, straight
    // alpha; keep a texture of it in image->backendData), a design-unit transform (origin bottom
    // left, y up, frame.designSize stretched to the whole screen), a tint with opacity and a blend
    // mode; then darken the whole frame by `frame.veil` (0..255) for fades. A placeholder image
    // (a missing picture) has no pixels: draw something visible rather than nothing.
    void render(const DrawList& frame) override;
};

}  // namespace engine::templ
