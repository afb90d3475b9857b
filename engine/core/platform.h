// What a host supplies besides drawing, sound and host calls: the device's frame, a clock, the
// input that has arrived, quitting, opening an address, and the notices that the game went to the
// background or came back (handed to the application as the input is taken, in arrival order).
#pragma once

#include <string>

#include "engine/core/types.h"

namespace engine {

class Engine;

class Platform {
  public:
    virtual ~Platform() = default;
    // The device's frame in pixels, as the start-up check reads it.
    virtual Size frameSize() const = 0;
    // Seconds since an arbitrary start, never going back (simulated on the recording backend).
    virtual double now() const = 0;
    // Hands `engine` the input that has arrived since the last call: touches, keys, background
    // and foreground. Called at the start of every frame step; a host may also call it between
    // steps so that a tap is heard without waiting for the next frame. Takes a bounded amount
    // per call, so a flood of input never starves drawing.
    virtual void takeInput(Engine& engine) = 0;
    // The user or the system asked the game to end (a closed window, SIGTERM).
    virtual bool quitRequested() const = 0;
    virtual void requestQuit() = 0;
    // Hands the address to the system's browser or store; returns whether it was taken.
    virtual bool openURL(const std::string& url) = 0;
};

}  // namespace engine
