// The level selection screen: eight activity tiles on two pages, home and more apps.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/input.h"
#include "engine/core/node.h"
#include "engine/core/sprite.h"
#include "engine/core/types.h"
#include "game/MenuFrame.h"
#include "game/Routes.h"

class LevelScreen : public engine::Layer {
  public:
    static std::unique_ptr<LevelScreen> create(const ScreenEntry& row, GameState& state);
    static std::unique_ptr<engine::Scene> createScene(const ScreenEntry& row, GameState& state);
    bool init(const ScreenEntry& row, GameState& state);

    // Run 0.8 s after a tile (whichLevel already set), the home button and at once on Back.
    void redirectToPlayArea();
    void redirectToMain();
    void MoreApp();

    void TouchOn();
    void TouchOff();
    void onKeyReleased(int keyCode) override;
    void onTouchesBegan(const std::vector<engine::Touch>& touches);
    void onTouchesMoved(const std::vector<engine::Touch>& touches);
    void onTouchesEnded(const std::vector<engine::Touch>& touches);

  private:
    // Page 1 shows tiles 1..4, page 2 tiles 5..8; the page itself lives in the buttons' opacity.
    void showPage(int page);

    MenuFrame frame;
    engine::Sprite* title = nullptr;
    // Indexed from 1: tiles 1..8, animals 1..4, notes 1..5.
    engine::Sprite* tiles[10] = {};
    engine::Vec2 tilePositions[10] = {};
    engine::Sprite* animals[10] = {};
    engine::Vec2 animalPositions[10] = {};
    engine::Sprite* notes[10] = {};
    engine::Vec2 notePositions[10] = {};
    engine::Sprite* nextButton = nullptr;
    engine::Sprite* prevButton = nullptr;
    engine::Sprite* moreAppsButton = nullptr;
    engine::Sprite* homeButton = nullptr;
    GameState* state_ = nullptr;
};
