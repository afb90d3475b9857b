// The stage owns the frame loop's state: the clock, the view's frame size and the design
// resolution, the running scene and the fade between scenes.
//
// A frame (see frame.h, whose step is the only caller): advance the clock one animation interval;
// deliver input; fire due timers; step actions and particle systems; advance the transition; build
// the draw list and hand it to the renderer; release what was dropped (scenes that finished fading
// out). Input that arrives between frames is delivered at once, at the time of the last frame.
//
// Replacing a scene inside a fade: both scenes exist for the fade's duration; the new scene's
// timers and actions start counting at once (they were held since its creation), the old one
// keeps its timers and actions running; input is off from the start of the fade and switched on
// at its end, when the old scene is destroyed with everything in it. The first half darkens the
// old scene to black, the second half brings the new one up from black.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/draw_list.h"
#include "engine/core/frame.h"
#include "engine/core/node.h"
#include "engine/core/types.h"

namespace engine {

class Engine;
class Renderer;

enum class ResolutionPolicy { ExactFit = 0 };

// The surface the game is shown on; only its frame size matters to the core.
struct View {
    std::string title;
    Size frameSize;  // the device's, in pixels
};

class Stage {
  public:
    explicit Stage(Engine& engine) : engine_(engine) {}
    ~Stage();

    View* view() const { return view_.get(); }
    void setView(std::unique_ptr<View> view) { view_ = std::move(view); }
    Size frameSize() const { return view_ ? view_->frameSize : Size{}; }
    void setFrameSize(Size s);

    void setAnimationInterval(double seconds) { interval_ = seconds; }
    double animationInterval() const { return interval_; }
    // There is no statistics overlay to show; the call is taken so start-up reads as it should.
    void setDisplayStats(bool) {}

    // After this the window and visible sizes read as the design size, origin (0, 0).
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size designSize() const { return design_; }
    Size winSize() const { return hasDesign_ ? design_ : frameSize(); }
    Size visibleSize() const { return winSize(); }
    Vec2 visibleOrigin() const { return {0, 0}; }
    // Design units from a point in the view's pixels (origin top left, y down).
    Vec2 viewToDesign(Vec2 viewPoint, Size viewSize) const;

    void runWithScene(std::unique_ptr<Scene> scene);
    // A replacement asked for during a fade starts when that fade ends.
    void replaceScene(std::unique_ptr<Scene> scene, float fadeSeconds);
    // The scene that holds the stage: the incoming one from the start of a fade.
    Scene* runningScene() const { return running_.get(); }
    Scene* outgoingScene() const { return outgoing_.get(); }
    bool inTransition() const { return outgoing_ != nullptr; }
    std::size_t sceneCount() const;

    void stopAnimation();
    void startAnimation();
    bool isAnimating() const { return animating_; }
    void end();
    bool hasEnded() const { return ended_; }

    long frame() const { return frame_; }
    // Seconds since launch on the engine's clock (which stands still while the loop is stopped).
    double time() const { return static_cast<double>(frame_) * interval_; }

    const DrawList& drawList() const { return drawList_; }
    // Builds the draw list of what shows now, without advancing anything.
    void buildDrawList(DrawList& out) const;

  private:
    friend bool stepFrame(Engine& engine);
    void beginFrame();
    void runFrame();
    void startScene(Scene* scene);
    void beginTransition(std::unique_ptr<Scene> scene, float fadeSeconds);
    void advanceTransition();

    Engine& engine_;
    std::unique_ptr<View> view_;
    double interval_ = kAnimationInterval;
    bool hasDesign_ = false;
    Size design_;
    std::unique_ptr<Scene> running_;
    std::unique_ptr<Scene> outgoing_;
    double fadeDuration_ = 0;
    double fadeElapsed_ = 0;
    long fadeStartFrame_ = 0;
    std::vector<std::pair<std::unique_ptr<Scene>, float>> queued_;
    std::vector<std::unique_ptr<Scene>> released_;
    bool animating_ = true;
    bool ended_ = false;
    long frame_ = 0;
    DrawList drawList_;
};

}  // namespace engine
