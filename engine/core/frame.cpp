#include "engine/core/frame.h"

#include "engine/core/engine.h"

namespace engine {

bool stepFrame(Engine& engine) {
    Stage& stage = engine.stage();
    // Sampled before the input: a foreground notice in this step's input starts the next step.
    const bool animating = stage.isAnimating();
    if (animating) stage.beginFrame();
    engine.platform().takeInput(engine);
    if (animating) stage.runFrame();
    return !stage.hasEnded() && !engine.platform().quitRequested();
}

double nextStepDue(double due, double now, double interval) {
    return now > due + kMaxFramesBehind * interval ? now + interval : due;
}

}  // namespace engine
