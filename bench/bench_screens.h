// What the benchmarks share: the eleven screens by name with their scene factories, a fresh
// engine on the design resolution, and finding a screen's pictures in its scene graph.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/sprite.h"

namespace bench {

struct ScreenEntry {
    const char* name;
    std::unique_ptr<engine::Scene> (*factory)();
    int routerCode;  // the loading screen's code for it, -1 for the loading screen itself
};
const std::vector<ScreenEntry>& screens();
const ScreenEntry* screenNamed(const std::string& name);

// The asset folder as the benchmarks read it: one reader per folder, alive for the whole run.
engine::FileAccess* assetFiles(const std::string& folder);

// 1024 x 768 frame and design size, 60 frames a second, fresh globals.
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
