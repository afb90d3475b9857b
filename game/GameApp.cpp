/*
 * Starts the game and carries it through background and foreground changes. launchGame makes the
 * application object and hands it to the engine; applicationDidFinishLaunching then prepares the
 * stage, derives the settings panel's offset from the device frame and runs the loading scene. The
 * offset lives in the shared GameState, where traceLaunch reads it, so tracing has to come after
 * the launch.
 */
#include "game/GameApp.h"

#include <algorithm>
#include <iterator>

#include "engine/core/engine.h"
#include "engine/core/launch.h"
#include "game/GameState.h"
#include "game/Navigation.h"
#include "game/Screens.h"

namespace {

struct FrameSize {
    int w, h;
};
// Device frames (in pixels) that shift the settings panel; a square screen counts as portrait.
constexpr FrameSize kLandscapeMatches[] = {
    {480, 320}, {960, 640}, {1920, 320}, {568, 320}, {1136, 640}};
constexpr FrameSize kPortraitMatches[] = {{320, 480}, {640, 960}, {320, 568}, {640, 1136}};

// Both sides must be equal and in the same order: 960 x 640 matches {960, 640}, but 961 x 640 and
// 640 x 960 do not.
bool matches(const FrameSize* begin, const FrameSize* end, float w, float h) {
    return std::any_of(begin, end, [&](const FrameSize& f) {
        return static_cast<float>(f.w) == w && static_cast<float>(f.h) == h;
    });
}

}  // namespace

std::unique_ptr<GameApp> gameEntryPoint() {
    engine::Engine::current().log().write("main", "TinyStage starting");
    return std::make_unique<GameApp>();
}

std::unique_ptr<GameApp> launchGame(engine::Engine& engine) {
    // gameEntryPoint() logs through Engine::current(), not through the parameter, so an engine has
    // to be current before this call.
    std::unique_ptr<GameApp> app = gameEntryPoint();
    engine::launch(engine, *app);
    return app;
}

void traceLaunch(engine::Engine& engine, engine::Size frame) {
    engine.trace().emit(
        "launch", {{"frame", engine::JsonValue::array(
                                 {static_cast<int>(frame.width), static_cast<int>(frame.height)})},
                   {"i5_Width", gameState().i5_Width}});
}

void GameApp::initGLContextAttrs() { setGLContextAttrs(engine::GLContextAttrs{8, 8, 8, 8, 24, 8}); }

bool GameApp::applicationDidFinishLaunching() {
    engine::Stage& stage = engine::Engine::current().stage();
    // A view that is already set is kept; the 1024 x 768 one is a fallback.
    if (!stage.view()) {
        stage.setView(std::make_unique<engine::View>(engine::View{"TinyStage", {1024, 768}}));
    }
    stage.setDisplayStats(false);
    // The interval as a float, as the start-up asks for it (0.016666668 s).
    stage.setAnimationInterval(static_cast<float>(engine::kAnimationInterval));

    // Read before the design resolution is set, so this is the device's frame.
    const engine::Size frame = stage.winSize();
    const bool landscape = frame.width > frame.height;
    const bool match = landscape ? matches(std::begin(kLandscapeMatches),
                                           std::end(kLandscapeMatches), frame.width, frame.height)
                                 : matches(std::begin(kPortraitMatches), std::end(kPortraitMatches),
                                           frame.width, frame.height);
    // A 960 x 640 frame is landscape and listed, so the offset becomes 60; 1024 x 768 is not
    // listed and leaves the initial 0.
    if (match) gameState().i5_Width = 60;

    stage.setDesignResolutionSize(1024, 768, engine::ResolutionPolicy::ExactFit);
    // Screens find one another in the list of screens, which only the application may include.
    navigation::useScreens(screens());
    stage.runWithScene(navigation::loadingScene());
    return true;
}

// applicationWillEnterForeground undoes these three steps one by one, so a pause added here needs
// its counterpart there.
void GameApp::applicationDidEnterBackground() {
    engine::Engine& e = engine::Engine::current();
    e.stage().stopAnimation();
    e.audio().pauseBackgroundMusic();
    e.audio().pauseAllEffects();
}

void GameApp::applicationWillEnterForeground() {
    engine::Engine& e = engine::Engine::current();
    e.stage().startAnimation();
    e.audio().resumeBackgroundMusic();
    e.audio().resumeAllEffects();
}
