// What one frame shows, as a flat list a backend can paint without knowing about nodes: textured
// quads in back-to-front order, then a black veil over everything (the fade transition).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/images.h"
#include "engine/core/types.h"

namespace engine {

struct DrawQuad {
    const Image* image = nullptr;  // never null; a placeholder image has no pixels
    // Maps picture pixels (0..width, 0..height, y up) to design units.
    Affine transform;
    Color4B color;  // tint and opacity
    BlendMode blend = BlendMode::Normal;
};

struct DrawList {
    Size designSize{1024, 768};
    std::vector<DrawQuad> quads;
    std::uint8_t veil = 0;  // opacity of the black fade veil drawn over all quads

    void clear() {
        quads.clear();
        veil = 0;
    }
};

}  // namespace engine
