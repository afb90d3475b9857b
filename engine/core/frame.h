// The one frame step every host calls: the desktop paces it to real time, the headless runner runs
// it as fast as it can, the browser calls it from its animation-frame callback and an Android glue
// layer would call it from its render thread. No host owns a loop the engine cannot leave.
//
// The order within a step, which tests and the game rely on: take the input that has arrived
// (the platform's), fire due timers, step actions and particle systems, advance the transition,
// draw, release what was dropped. While the loop is stopped (the game is in the background) a
// step only takes input, so the notice that brings the game back still arrives.
#pragma once

namespace engine {

class Engine;

// Frames per second of the engine's clock, and the animation interval it gives.
inline constexpr int kFramesPerSecond = 60;
inline constexpr double kAnimationInterval = 1.0 / kFramesPerSecond;

// Steps one frame; returns false once the game has ended or the platform was asked to quit.
bool stepFrame(Engine& engine);

// How far behind its clock a host that steps in real time may fall before it starts afresh.
inline constexpr int kMaxFramesBehind = 4;

// When the next step falls due, for a host that paces steps to real time: `due`, unless `now` is
// more than kMaxFramesBehind intervals past it (a slow frame, a debugger, a stalled page), when it
// is one interval from `now`: a late game starts afresh rather than race through the frames it
// missed. Every real-time host (the desktop's loop, the browser's animation frames) paces here.
double nextStepDue(double due, double now, double interval);

}  // namespace engine
