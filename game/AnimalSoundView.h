// Fifteen animals in a grid that fly in row by row and make their calls.
#pragma once

#include <memory>
#include <string>

#include "engine/core/node.h"
#include "engine/core/sprite.h"
#include "engine/core/types.h"
#include "game/ActivityFrame.h"

class AnimalSoundView : public engine::Layer {
public:
    static std::unique_ptr<AnimalSoundView> create();
    static std::unique_ptr<engine::Scene> createScene();
    bool init();

    // The fly-in of the three rows; run once, by the timer set on creation.
    void entryEffect();
    // Wobbles one animal drawn at random. Nothing on the screen calls it yet.
    void randomEffect();

    ActivityFrame frame;
    engine::Sprite* animals[30] = {};      // slots 1..15, row by row
    engine::Vec2 homePositions[30] = {};   // 1..15, already scaled

private:
    void onTouch(engine::Vec2 p);
};

// What the two animal screens share.
namespace animals {

// The first animal (lowest number) whose box holds p, 0 when none.
int hitAt(engine::Sprite* const* animals, int count, engine::Vec2 p);
// A tapped animal: a burst where it is now, its sound in place of any other, and a fresh bounce.
// Whatever the animal was doing stops first, so one caught in its fly-in stays where it is.
void play(ActivityFrame& frame, engine::Sprite* animal, const std::string& sound);

}  // namespace animals
