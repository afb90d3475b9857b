// The screen between any two screens and the game's only router: an animated title, a loading
// caption with three pulsing dots, the start-up jingle once per engine, an advertisement request,
// and after 6 s the screen that `whichLevel` names.
#pragma once

#include <memory>

#include "engine/core/node.h"
#include "engine/core/sprite.h"
#include "game/Routes.h"

class LoadingScreen : public engine::Layer {
  public:
    static std::unique_ptr<LoadingScreen> create(const ScreenEntry& row, GameState& state);
    static std::unique_ptr<engine::Scene> createScene(const ScreenEntry& row, GameState& state);
    bool init(const ScreenEntry& row, GameState& state);

    void levelRedirect();
    void ads_show();
    void dotAction();
    void playSound();
    void onKeyReleased(int keyCode) override;

  private:
    float w = 0, h = 0;
    float sx = 1, sy = 1, savg = 1;
    engine::Sprite* background = nullptr;
    engine::Sprite* title = nullptr;
    engine::Sprite* caption = nullptr;
    engine::Sprite* dots[4] = {};       // 1..3
    engine::Vec2 dotPositions[4] = {};  // 1..3
    GameState* state_ = nullptr;
};
