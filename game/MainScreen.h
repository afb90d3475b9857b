// The title screen: music, a pulsing title, animated animals and dust; Play, more apps and video.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/input.h"
#include "engine/core/node.h"
#include "engine/core/sprite.h"
#include "engine/core/types.h"
#include "game/MenuFrame.h"
#include "game/Routes.h"

class MainScreen : public engine::Layer {
  public:
    static std::unique_ptr<MainScreen> create(const ScreenEntry& row, GameState& state);
    static std::unique_ptr<engine::Scene> createScene(const ScreenEntry& row, GameState& state);
    bool init(const ScreenEntry& row, GameState& state);

    // The three buttons' actions, run 0.8 s after the tap.
    void redirectToLevel();
    void MoreApp();
    void showVideoAd();

    void TouchOn();
    void TouchOff();
    void onKeyReleased(int keyCode) override;
    void onTouchesBegan(const std::vector<engine::Touch>& touches);
    void onTouchesMoved(const std::vector<engine::Touch>& touches);
    void onTouchesEnded(const std::vector<engine::Touch>& touches);

  private:
    MenuFrame frame;
    engine::Sprite* playButton = nullptr;
    engine::Sprite* moreAppsButton = nullptr;
    engine::Sprite* videoButton = nullptr;
    // Indexed from 1: title pieces 1..5, animals 1..7.
    engine::Sprite* titlePieces[10] = {};
    engine::Vec2 titlePositions[10] = {};
    engine::Sprite* animals[10] = {};
    engine::Vec2 animalPositions[10] = {};
};
