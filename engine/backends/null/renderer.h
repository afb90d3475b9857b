// The null backend's renderer: draws nothing.
#pragma once

#include "engine/core/draw_list.h"

namespace engine::null {

class Renderer final : public engine::Renderer {
  public:
    void render(const DrawList&) override {}
};

}  // namespace engine::null
