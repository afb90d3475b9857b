/*
 * Counts frames and notes the last one's quads, drawing nothing.
 */
#include "engine/backends/recording/renderer.h"

namespace engine {

void RecordingRenderer::render(const DrawList& frame) {
    ++frames_;
    lastQuads_ = frame.quads.size();
}

}  // namespace engine
