/*
 * Ignores the draw list it is given and paints nothing.
 */
#include "engine/backends/template/renderer.h"

namespace engine::templ {

void Renderer::render(const DrawList&) {}

}  // namespace engine::templ
