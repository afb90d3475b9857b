// Off-screen pictures of a frame: the draw list painted by SDL's software renderer into memory and
// encoded as a PNG file's bytes, which the caller writes where it may. Needs no window and no
// display.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/draw_list.h"

namespace engine::sdl {

// Width and height in pixels; returns false (with a log line) when the picture cannot be made.
bool renderToPng(const engine::DrawList& frame, std::vector<std::uint8_t>& png, int width = 1024,
                 int height = 768);

}  // namespace engine::sdl
