// A game running on the headless backends with a manual clock: launch it, move time on in frames,
// tap, press keys, and look at what a user would notice (sounds, host calls, the running screen,
// a sprite's picture, place and scale).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/backends/files/folder_files.h"
#include "engine/backends/recording/audio.h"
#include "engine/backends/recording/host.h"
#include "engine/backends/recording/platform.h"
#include "engine/core/engine.h"
#include "engine/core/frame.h"
#include "engine/core/launch.h"
#include "engine/core/sprite.h"
#include "game/AppSettings.h"
#include "game/GameApp.h"
#include "game/GameState.h"
#include "game/HostCalls.h"

class GameFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        eng = std::make_unique<engine::Engine>(
            engine::Backends{nullptr, &audio, &host, nullptr, &platform, &files});
        eng->log().setSink([this](std::string_view tag, std::string_view msg) {
            log.push_back(std::string(tag) + ": " + std::string(msg));
        });
        addHostMethods(host);
        eng->setApplication(&app);
    }
    void TearDown() override { eng.reset(); }

    engine::Stage& stage() { return eng->stage(); }

    // The running engine's router code as a number, as the tables of cases give it.
    static int routerCode() { return static_cast<int>(gameState().whichLevel); }
    static void setRouterCode(int code) { gameState().whichLevel = static_cast<RouterCode>(code); }

    // Start-up as the host does it, on a device frame of the given size.
    void launch(engine::Size frame = {1024, 768}) {
        platform.setFrameSize(frame);
        engine::launch(*eng, app);
    }
    // Runs frames until the engine clock reaches `seconds` since launch.
    void runUntil(double seconds) {
        while (stage().time() < seconds - 1e-9) step();
    }
    void advance(double seconds) { runUntil(stage().time() + seconds); }
    // One frame step, as every host makes it.
    void step() { engine::stepFrame(*eng); }

    // One finger down and up at a design point, delivered between frames.
    void tap(engine::Vec2 p) {
        touch(engine::TouchPhase::Began, p);
        touch(engine::TouchPhase::Ended, p);
    }
    void tap(float x, float y) { tap({x, y}); }
    void touch(engine::TouchPhase phase, engine::Vec2 p, int id = 0) {
        eng->events().dispatchTouches(phase, {engine::Touch{id, p}});
    }
    void key(int code) {
        eng->events().dispatchKey(code, true);
        eng->events().dispatchKey(code, false);
    }
    void back() { key(engine::kKeyBack); }

    // The screen (first layer) of the running scene, when it is a T.
    template <class T>
    T* screen() {
        engine::Scene* s = stage().runningScene();
        if (!s) return nullptr;
        for (const auto& c : s->children()) {
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        }
        return nullptr;
    }
    std::string screenName() {
        engine::Scene* s = stage().runningScene();
        return s ? s->screenName() : "";
    }
    // Every sprite under `root` (the running scene by default) showing `file`, in tree order.
    std::vector<engine::Sprite*> sprites(const std::string& file, engine::Node* root = nullptr) {
        std::vector<engine::Sprite*> out;
        collect(root ? root : stage().runningScene(), file, out);
        return out;
    }
    engine::Sprite* sprite(const std::string& file) {
        auto all = sprites(file);
        return all.empty() ? nullptr : all.front();
    }

    std::vector<std::string> effects() const { return audio.effects(); }
    std::vector<std::string> hostCalls() const { return host.methodsCalled(); }

    engine::RecordingAudioDevice audio;
    engine::RecordingHostBridge host;
    engine::RecordingPlatform platform;
    engine::FolderFileAccess files{TINYSTAGE_ASSETS};
    GameApp app;
    std::unique_ptr<engine::Engine> eng;
    std::vector<std::string> log;

  private:
    static void collect(engine::Node* n, const std::string& file,
                        std::vector<engine::Sprite*>& out) {
        if (!n) return;
        if (auto* s = dynamic_cast<engine::Sprite*>(n); s && s->file() == file) out.push_back(s);
        for (const auto& c : n->children()) collect(c.get(), file, out);
    }
};
