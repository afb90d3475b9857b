// The guitar: eight note buttons, three looping songs and a music mute toggle; the wires over the
// guitar are only pictures.
#pragma once

#include <memory>
#include <string>

#include "engine/core/node.h"
#include "engine/core/sprite.h"
#include "game/ActivityFrame.h"
#include "game/Routes.h"

class GuitarView : public engine::Layer {
  public:
    static std::unique_ptr<GuitarView> create(const ScreenEntry& row, GameState& state);
    static std::unique_ptr<engine::Scene> createScene(const ScreenEntry& row, GameState& state);
    bool init(const ScreenEntry& row, GameState& state);

    MusicToggle sound{"SoundOn.png", "SoundOff.png"};
    ActivityFrame frame;
    std::string noteNames[20];             // entries 1..8
    engine::Sprite* noteButtons[20] = {};  // slots 1..8
    engine::Sprite* guitar = nullptr;
    engine::Sprite* songButtons[10] = {};  // slots 1..3
    engine::Sprite* wires[10] = {};        // slots 1..6

  private:
    void onTouch(engine::Vec2 p);
};
