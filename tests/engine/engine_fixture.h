// An engine on a manual clock on the recording platform: frames advance only when a test steps
// them, and pictures are small PNG files the fixture writes into a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/backends/files/folder_files.h"
#include "engine/backends/recording/platform.h"
#include "engine/core/engine.h"
#include "engine/core/frame.h"
#include "engine/core/images.h"

class CapturingTrace final : public engine::TraceSink {
  public:
    void event(const std::string& body) override { events.push_back(body); }
    // The event names in order, e.g. {"scene", "input"}.
    std::vector<std::string> names() const;
    bool has(const std::string& fragment) const;
    std::vector<std::string> events;
};

class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    engine::Stage& stage() { return eng->stage(); }
    // A w x h opaque picture named `name` in the fixture's asset folder.
    void writePicture(const std::string& name, int w, int h);
    void writeFile(const std::string& name, const std::string& content);
    // A scene with the design size, run as the first scene.
    engine::Scene* runScene();
    void ticks(int n) {
        for (int i = 0; i < n; ++i) engine::stepFrame(*eng);
    }
    // Frames until the engine clock reads `seconds`.
    void runUntil(double seconds) {
        while (stage().time() < seconds - 1e-9) engine::stepFrame(*eng);
    }

    std::filesystem::path dir;
    CapturingTrace trace;
    engine::RecordingPlatform platform;
    std::unique_ptr<engine::FolderFileAccess> files;
    std::vector<std::string> log;
    std::unique_ptr<engine::Engine> eng;
};
