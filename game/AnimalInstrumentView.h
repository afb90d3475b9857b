// Nine animals with instruments that fly in and play their songs over a darkened stage.
#pragma once

#include <memory>

#include "engine/core/node.h"
#include "engine/core/sprite.h"
#include "engine/core/types.h"
#include "game/ActivityFrame.h"
#include "game/Routes.h"

class AnimalInstrumentView : public engine::Layer {
  public:
    static std::unique_ptr<AnimalInstrumentView> create(const ScreenEntry& row, GameState& state);
    static std::unique_ptr<engine::Scene> createScene(const ScreenEntry& row, GameState& state);
    bool init(const ScreenEntry& row, GameState& state);

    // The fly-in of the nine animals; run once, by the timer set on creation.
    void entryEffect();
    // Every animal back under the overlay (z-order 1).
    void reOrderAnimal();

    ActivityFrame frame;
    engine::Sprite* overlay = nullptr;    // "black.png", z-order 20, hidden until a song plays
    engine::Sprite* animals[30] = {};     // slots 1..9
    engine::Vec2 homePositions[30] = {};  // 1..9, already scaled
    float highlightTimes[30] = {};        // 1..9, seconds the overlay stays for each song

  private:
    void onTouch(engine::Vec2 p);
};
