// The engine's application class: the game derives from it and overrides the life-cycle calls.
#pragma once

#include <string>

namespace engine {

struct GLContextAttrs {
    int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8, depthBits = 24, stencilBits = 8;
};

class Application {
  public:
    virtual ~Application() = default;
    // Called once the engine is ready; returns success.
    virtual bool applicationDidFinishLaunching() = 0;
    // The host went to the background / is about to come back.
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}
    // Asked before the view is made.
    virtual void initGLContextAttrs() {}
    // Hands the address to the platform; returns whether it was taken.
    bool openURL(const std::string& url);

    // The 2D backends choose their own drawing surface, so the attributes asked for are taken
    // and not kept.
    static void setGLContextAttrs(const GLContextAttrs&) {}
};

}  // namespace engine
