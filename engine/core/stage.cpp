/*
 * Moves scenes through four holders: queued_, running_, outgoing_ and released_. A replacement
 * makes the old scene outgoing_ and the new one running_ at once; advanceTransition ends the fade,
 * and runFrame destroys the old scene after rendering. beginFrame must advance frame_ before
 * runFrame, because timers, actions and the fade compare against it.
 */
#include "engine/core/stage.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"

namespace engine {

Stage::~Stage() {
    // The incoming scene first, then the one it replaced; both unregister from the engine.
    queued_.clear();
    // Left to themselves, members would go in reverse order of declaration, outgoing_ before
    // running_.
    running_.reset();
    outgoing_.reset();
    released_.clear();
}

void Stage::setFrameSize(Size s) {
    if (!view_) view_ = std::make_unique<View>();
    view_->frameSize = s;
}

void Stage::setDesignResolutionSize(float width, float height, ResolutionPolicy) {
    hasDesign_ = true;
    design_ = {width, height};
}

Vec2 Stage::viewToDesign(Vec2 p, Size viewSize) const {
    const Size d = winSize();
    // Guards the divisions. For a 2048 x 1536 view and a 1024 x 768 design, pixel (512, 384)
    // becomes (256, 576).
    if (viewSize.width <= 0 || viewSize.height <= 0) return {};
    // Exact fit: each axis is stretched on its own.
    return {p.x / viewSize.width * d.width, (viewSize.height - p.y) / viewSize.height * d.height};
}

void Stage::startScene(Scene* scene) {
    engine_.trace().emit("scene", {{"name", scene->screenName()}});
    scene->onEnter();
}

void Stage::runWithScene(std::unique_ptr<Scene> scene) {
    if (!scene) return;
    if (running_) {
        replaceScene(std::move(scene), 0);
        return;
    }
    running_ = std::move(scene);
    startScene(running_.get());
}

void Stage::replaceScene(std::unique_ptr<Scene> scene, float fadeSeconds) {
    if (!scene) return;
    if (!running_) {
        runWithScene(std::move(scene));
        return;
    }
    if (inTransition()) {
        queued_.emplace_back(std::move(scene), fadeSeconds);
        return;
    }
    beginTransition(std::move(scene), fadeSeconds);
}

void Stage::beginTransition(std::unique_ptr<Scene> scene, float fadeSeconds) {
    // outgoing_ is set before startScene, so a replacement asked for in onEnter finds a fade in
    // progress and is queued.
    outgoing_ = std::move(running_);
    running_ = std::move(scene);
    fadeDuration_ = std::max(0.0f, fadeSeconds);
    fadeElapsed_ = 0;
    fadeStartFrame_ = frame_;
    engine_.events().setEnabled(false);
    startScene(running_.get());
}

void Stage::advanceTransition() {
    // The frame that began the fade adds no time. At an interval of 1/60 s, a 0.2 s fade begun in
    // frame 10 ends in frame 22; a fade of 0 ends in the next frame.
    if (!outgoing_ || frame_ <= fadeStartFrame_) return;
    fadeElapsed_ += interval_;
    if (fadeElapsed_ < fadeDuration_ - kTimeEpsilon) return;
    std::unique_ptr<Scene> leaving = std::move(outgoing_);
    engine_.events().setEnabled(true);
    leaving->onExit();
    released_.push_back(std::move(leaving));
    if (!queued_.empty()) {
        auto [next, seconds] = std::move(queued_.front());
        // Taken off the queue before it starts, since its onEnter may append another replacement.
        queued_.erase(queued_.begin());
        beginTransition(std::move(next), seconds);
    }
}

std::size_t Stage::sceneCount() const {
    return (running_ ? 1 : 0) + (outgoing_ ? 1 : 0) + queued_.size() + released_.size();
}

void Stage::stopAnimation() {
    animating_ = false;
    engine_.trace().emit("loop", {{"running", false}});
}

void Stage::startAnimation() {
    animating_ = true;
    engine_.trace().emit("loop", {{"running", true}});
}

void Stage::end() {
    if (ended_) return;
    if (endHeld_) {
        engine_.trace().emit("end_held");
        return;
    }
    ended_ = true;
    engine_.trace().emit("end");
}

void Stage::beginFrame() { ++frame_; }

void Stage::runFrame() {
    engine_.scheduler().update(frame_, interval_);
    engine_.actions().update(frame_, interval_);
    engine_.updateParticles(frame_, interval_);
    advanceTransition();
    buildDrawList(drawList_);
    if (Renderer* r = engine_.renderer()) r->render(drawList_);
    if (!released_.empty()) {
        for (auto& scene : released_) {
            // Copied because the event is sent once the scene is gone.
            const std::string name = scene->screenName();
            scene.reset();
            engine_.trace().emit("scene_destroyed", {{"name", name}});
        }
        released_.clear();
        // Must follow the resets: until then the dropped sprites still share their images.
        engine_.images().purgeUnused();
        engine_.audio().releaseUnheldEffects();
    }
}

void Stage::buildDrawList(DrawList& out) const {
    out.clear();
    out.designSize = winSize();
    const Affine identity;
    if (outgoing_) {
        const double p =
            fadeDuration_ > 0 ? std::clamp(fadeElapsed_ / fadeDuration_, 0.0, 1.0) : 1.0;
        // The veil peaks at the middle: p = 0.25 and p = 0.75 both give 127.5, rounded to 128.
        if (p < 0.5) {
            outgoing_->visit(out, identity);
            out.veil = static_cast<std::uint8_t>(std::lround(p * 2 * 255));
        } else {
            running_->visit(out, identity);
            out.veil = static_cast<std::uint8_t>(std::lround((1 - p) * 2 * 255));
        }
    } else if (running_) {
        running_->visit(out, identity);
    }
}

}  // namespace engine
