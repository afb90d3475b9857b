// Off-screen pictures of a frame: the draw list painted by SDL's software renderer into memory and
// written as a PNG. Needs no window and no display.
#pragma once

#include <string>

#include "engine/core/draw_list.h"

namespace engine::sdl {

// Width and height in pixels; returns false (with a log line) when the picture cannot be made or
// written.
bool renderToPng(const engine::DrawList& frame, const std::string& path, int width = 1024,
                 int height = 768);

}  // namespace engine::sdl
