// The piano: eight keys, six looping songs and a music mute toggle.
#pragma once

#include <memory>

#include "engine/core/node.h"
#include "engine/core/sprite.h"
#include "game/ActivityFrame.h"
#include "game/Routes.h"

class PianoView : public engine::Layer {
  public:
    static std::unique_ptr<PianoView> create(const ScreenEntry& row, GameState& state);
    static std::unique_ptr<engine::Scene> createScene(const ScreenEntry& row, GameState& state);
    bool init(const ScreenEntry& row, GameState& state);

    // Every key back to its normal picture; run only by the key restore timer.
    void changeTexture();

    ActivityFrame frame;
    engine::Sprite* pianoBack = nullptr;
    engine::Sprite* pianoFront = nullptr;
    engine::Sprite* keys[15] = {};  // slots 1..8, key 1 leftmost
    MusicToggle sound{"PainoView_Sound_on.png", "PainoView_Sound_off.png"};
    engine::Sprite* songButtons[15] = {};  // slots 1..6

  private:
    void onTouch(engine::Vec2 p);
};
