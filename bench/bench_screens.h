// What the benchmarks share: a fresh engine on the design resolution, and finding a screen's
// pictures in its scene graph. The screens themselves are the game's list (game/Screens.h).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/sprite.h"

namespace bench {

// The asset folder as the benchmarks read it: one reader per folder, alive for the whole run.
engine::FileAccess* assetFiles(const std::string& folder);

// 1024 x 768 frame and design size, 60 frames a second, fresh globals, and the game's list of
// screens (Screens.h) for the screens to find one another in.
void prepareStage(engine::Engine& e);

// Every sprite under `root` whose picture name satisfies `match`, in arrival order.
std::vector<engine::Sprite*> spritesWhere(engine::Node* root,
                                          const std::function<bool(const std::string&)>& match);
// The first layer of the running scene (the screen).
engine::Node* screenLayer(engine::Engine& e);
// The screen's particle layer when it has one, else the screen itself.
engine::Node* particleLayer(engine::Engine& e);
// Adds `count` event-complete bursts at spread-out places.
void addBursts(engine::Engine& e, int count);

// The design point that hits each tap target of a tap screen ("PianoView", "BandView",
// "AlphabetView"), in the order the screen numbers them.
std::vector<engine::Vec2> tapTargets(engine::Engine& e, const std::string& screen);
// The effect files those targets play, same order.
std::vector<std::string> tapSounds(const std::string& screen);

void runFrames(engine::Engine& e, int frames);
void tapAt(engine::Engine& e, engine::Vec2 design);

}  // namespace bench
