// The game fixture plus what the shell and menu tests look at: the engine's trace (to see the
// order of input switches, host calls and pauses), the particle systems a screen added, and
// short ways to reach the title and level screens.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/particles.h"
#include "engine/core/trace.h"
#include "game_fixture.h"

class TraceRecorder final : public engine::TraceSink {
  public:
    void event(const std::string& body) override { events.push_back(body); }
    std::vector<std::string> events;
};

class ShellFixture : public GameFixture {
  public:
    // Frames are 1/60 s; a check "just before" or "just after" a deadline sits one frame away.
    static constexpr double kFrame = engine::kAnimationInterval;
    // The start-up loading screen routes at 6 s and its fade ends at 6.5 s, when input comes on.
    static constexpr double kRouteAt = 6.0;
    static constexpr double kInputBackAt = 6.5;

  protected:
    void SetUp() override {
        GameFixture::SetUp();
        eng->setTraceSink(&trace);
    }

    // Start-up with the router code already pointing at `code`, run until that screen takes input;
    // the sounds and host calls of the way there are forgotten.
    void launchInto(int code) {
        setRouterCode(code);
        launch();
        runUntil(kInputBackAt + kFrame);
        audio.clear();
        host.clear();
    }
    void openMainScreen() {
        launchInto(0);
        ASSERT_EQ(screenName(), "MainScreen");
    }
    // The level screen as it opens after a visit to the tile `lastTile` (gameState().selLevel).
    void openLevelScreen(int lastTile = 1) {
        gameState().selLevel = lastTile;
        launchInto(9);
        ASSERT_EQ(screenName(), "LevelScreen");
    }

    bool inputOn() { return eng->events().isEnabled(); }
    double now() { return stage().time(); }

    std::size_t count(const std::vector<std::string>& all, const std::string& one) const {
        return static_cast<std::size_t>(std::count(all.begin(), all.end(), one));
    }
    // Trace events from index `from` on whose body contains `part`.
    std::vector<std::string> traced(const std::string& part, std::size_t from = 0) const {
        std::vector<std::string> out;
        for (std::size_t i = from; i < trace.events.size(); ++i) {
            if (trace.events[i].find(part) != std::string::npos) out.push_back(trace.events[i]);
        }
        return out;
    }
    // Index of the first trace event from `from` on containing `part`, or -1.
    long indexOf(const std::string& part, std::size_t from = 0) const {
        for (std::size_t i = from; i < trace.events.size(); ++i) {
            if (trace.events[i].find(part) != std::string::npos) return static_cast<long>(i);
        }
        return -1;
    }
    // The last input switch traced before index `before`: "on", "off" or "" when none.
    std::string inputStateBefore(long before) const {
        for (long i = before - 1; i >= 0; --i) {
            const std::string& e = trace.events[static_cast<std::size_t>(i)];
            if (e.find("\"ev\":\"input\"") == std::string::npos) continue;
            return e.find("\"on\":true") != std::string::npos ? "on" : "off";
        }
        return "";
    }

    // Particle systems made from `file` that are direct children of `parent`.
    static std::vector<engine::ParticleSystem*> systems(engine::Node* parent,
                                                        const std::string& file) {
        std::vector<engine::ParticleSystem*> out;
        if (!parent) return out;
        for (const auto& c : parent->children()) {
            if (auto* p = dynamic_cast<engine::ParticleSystem*>(c.get()); p && p->file() == file)
                out.push_back(p);
        }
        return out;
    }

    TraceRecorder trace;
};
