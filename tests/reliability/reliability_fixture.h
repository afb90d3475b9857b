// The game fixture plus what the reliability tests count: the engine's live objects (nodes,
// timers, actions, listeners, stepped particle systems, scenes), the same objects found by walking
// the running scene (so an orphan shows as a difference), and a point to tap on each screen of the
// game's list.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/images.h"
#include "engine/core/node.h"
#include "engine/core/sprite.h"
#include "game/Screens.h"
#include "game_fixture.h"

struct LiveCounts {
    std::size_t nodes = 0;
    std::size_t timers = 0;
    std::size_t actions = 0;
    std::size_t listeners = 0;
    std::size_t particleSystems = 0;  // stepped by the engine each frame
    std::size_t scenes = 0;

    bool operator==(const LiveCounts&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const LiveCounts& c) {
    return os << "{nodes " << c.nodes << ", timers " << c.timers << ", actions " << c.actions
              << ", listeners " << c.listeners << ", particle systems " << c.particleSystems
              << ", scenes " << c.scenes << "}";
}

// A point on each screen's first playable item or button (design units), tapped once the screen
// takes input; the item may not have arrived yet, which is fine. Every screen of the game's list
// needs one.
inline engine::Vec2 itemOf(const ScreenEntry& screen) {
    static const std::map<std::string_view, engine::Vec2> kItem = {
        {"LoadingScreen", {512, 384}},
        {"MainScreen", {525, 195}},            // Play
        {"LevelScreen", {319, 630}},           // tile 1
        {"PianoView", {101, 276}},             // key 1
        {"Xylophone", {922, 368}},             // key 1
        {"BandView", {146, 242}},              // drum 1
        {"GuitarView", {276, 534}},            // Do
        {"NumbersView", {123, 469}},           // tile 1 once it has dropped
        {"AlphabetView", {133, 534}},          // A once it has dropped
        {"AnimalSoundView", {150, 552}},       // animal 1 once home
        {"AnimalInstrumentView", {139, 354}},  // animal 1 once home
    };
    const auto found = kItem.find(screen.name);
    if (found != kItem.end()) return found->second;
    ADD_FAILURE() << screen.name << " has no item to tap";
    return {};
}

class ReliabilityFixture : public GameFixture {
  protected:
    static constexpr int kFadeFrames = 30;

    LiveCounts live() {
        return {eng->liveNodes(),
                eng->scheduler().size(),
                eng->actions().size(),
                eng->events().listenerCount(),
                eng->activeParticleSystems(),
                stage().sceneCount()};
    }
    // The same nodes, timers and actions found from the scenes the stage holds: anything the engine
    // counts that is not in a scene is an orphan.
    LiveCounts reachable() {
        LiveCounts c;
        walk(stage().runningScene(), c);
        walk(stage().outgoingScene(), c);
        c.listeners = eng->events().listenerCount();
        c.particleSystems = eng->activeParticleSystems();
        c.scenes = stage().sceneCount();
        return c;
    }

    void ticks(int n) {
        for (int i = 0; i < n; ++i) step();
    }
    // Runs frames until no fade is under way and every dropped scene has gone.
    void finishFade() {
        for (int guard = 0;
             guard < 10 * kFadeFrames && (stage().inTransition() || stage().sceneCount() > 1);
             ++guard)
            step();
    }
    // Back, pressed and released; whether any listener heard it.
    bool backHeard() {
        const bool down = eng->events().dispatchKey(engine::kKeyBack, true);
        const bool up = eng->events().dispatchKey(engine::kKeyBack, false);
        return down || up;
    }

    // Keeps every picture a screen shows decoded, so that each visit does not decode its pictures
    // again after the cache dropped them with the previous visit's scene: the runs stay short.
    void pinPictures(engine::Node* n) {
        if (!n) return;
        if (auto* s = dynamic_cast<engine::Sprite*>(n))
            pinned_.push_back(eng->images().get(s->file()));
        for (const auto& c : n->children()) pinPictures(c.get());
    }

  private:
    std::vector<std::shared_ptr<const engine::Image>> pinned_;

    void walk(engine::Node* n, LiveCounts& c) {
        if (!n) return;
        ++c.nodes;
        c.timers += eng->scheduler().pendingCountFor(n);
        c.actions += eng->actions().runningCountFor(n);
        for (const auto& child : n->children()) walk(child.get(), c);
    }
};
