#include "game/LoadingScreen.h"

#include <string>

#include "engine/core/actions.h"
#include "engine/core/engine.h"
#include "game/GameState.h"
#include "game/HostCalls.h"
#include "game/Navigation.h"
#include "game/Routes.h"
#include "game/ScreenKit.h"

namespace {

// How long the loading screen shows before it routes, and when the interstitial is asked for.
constexpr float kShowSeconds = 6.0f;
constexpr float kInterstitialSeconds = 2.5f;

// Dot positions (design units), numbered from the left.
constexpr engine::Vec2 kDotPositions[] = {{}, {603, 326}, {631, 326}, {659, 326}};

}  // namespace

std::unique_ptr<LoadingScreen> LoadingScreen::create(const ScreenEntry& row, GameState& state) {
    return kit::makeScreen<LoadingScreen>(row, state);
}
std::unique_ptr<engine::Scene> LoadingScreen::createScene(const ScreenEntry& row,
                                                          GameState& state) {
    return kit::sceneOf(create(row, state));
}

bool LoadingScreen::init(const ScreenEntry& /*row*/, GameState& state) {
    using namespace engine;
    state_ = &state;
    Engine& e = Engine::current();

    const Size win = e.stage().winSize();
    w = win.width;
    h = win.height;
    const kit::Scale s = kit::scaleFactors();
    sx = s.sx;
    sy = s.sy;
    savg = s.savg;

    // Back reaches onKeyReleased through the layer itself rather than a key listener.
    setKeypadEnabled(true);

    if (!state.isGameLoaded) {
        state.isGameLoaded = true;
        playSound();
    }

    // Heard and ignored: nothing on this screen answers a touch, and a cancelled one is not even
    // heard.
    const auto ignore = [](const std::vector<Touch>&) {};
    kit::listenForTouches(this, {ignore, ignore, ignore, /*cancelledAsEnded=*/false});

    background = kit::addSpriteAt(this, "loading_LandScape_background.png", {w / 2, h / 2}, s);
    title = kit::addSpriteAt(this, "Loading_Landscape_Title.png", {w / 2, h / 2}, s, 2);
    caption = kit::addSprite(this, "Loading_loading.png", {436, 339}, s);

    for (int i = 1; i <= 3; ++i) {
        dotPositions[i] = kit::scaled(kDotPositions[i], s);
        dots[i] = addChild(Sprite::create("Loading_dot_animation.png"), 0);
        dots[i]->setPosition(dotPositions[i]);
        dots[i]->setScale(0);
    }

    // The title starts just below the bottom edge and rises past the top; the target is absolute.
    title->setPosition(512 * sx, -200 * sy);
    title->runAction(EaseOut::create(MoveTo::create(7, Vec2{512, 1300}), 1));

    // Every dot's cycle lasts 4.1 s, so all three reach dotAction together.
    for (int i = 1; i <= 3; ++i) {
        dots[i]->runAction(RepeatForever::create(
            Sequence::create(DelayTime::create(i), ScaleTo::create(0.1, 1.0f),
                             DelayTime::create(4 - i), CallFunc::create([this] { dotAction(); }))));
    }

    if (state.whichLevel == RouterCode::LevelScreen) {
        scheduleOnce(&LoadingScreen::ads_show, kInterstitialSeconds);
    } else {
        callHostMethod("cache_Interstitial");
    }

    scheduleOnce(&LoadingScreen::levelRedirect, kShowSeconds);
    return true;
}

void LoadingScreen::levelRedirect() {
    // A code no screen has, or a screen that could not be made, leaves the loading screen showing
    // rather than a blank one.
    auto scene = navigation::sceneFor(state_->whichLevel);
    if (!scene || scene->children().empty()) return;
    engine::Engine::current().stage().replaceScene(std::move(scene), navigation::kFade);
}

void LoadingScreen::ads_show() { callHostMethod("showInterstitial"); }

void LoadingScreen::dotAction() {
    for (int i = 1; i <= 3; ++i) dots[i]->runAction(engine::ScaleTo::create(0.1, 0.0f));
}

void LoadingScreen::playSound() {
    engine::Engine::current().audio().playEffect("brightnook_loading.mp3");
}

void LoadingScreen::onKeyReleased(int keyCode) {
    // The route goes on as planned; Back only silences the jingle.
    if (keyCode == engine::kKeyBack) engine::Engine::current().audio().stopAllEffects();
}
