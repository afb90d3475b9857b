/*
 * Gives a test its own engine over an empty temporary folder, and searches the trace that engine
 * leaves. SetUp makes the folder, then the file access over it, then the engine, which is handed a
 * plain pointer to that access; log lines reach `log` through the sink. Files written by a test
 * land in the same folder, where the engine finds them by name.
 */
#include "engine_fixture.h"

#include <fstream>

#include "engine/core/node.h"

std::vector<std::string> CapturingTrace::names() const {
    std::vector<std::string> out;
    for (const auto& e : events) {
        // Bodies start with "ev":"NAME"
        const auto start = e.find(':') + 2;
        // In "ev":"scene" the colon is at 4, so the name starts at 6 and runs to the quote at 11.
        out.push_back(e.substr(start, e.find('"', start) - start));
    }
    return out;
}

bool CapturingTrace::has(const std::string& fragment) const {
    for (const auto& e : events) {
        if (e.find(fragment) != std::string::npos) return true;
    }
    return false;
}

void EngineTest::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = std::filesystem::temp_directory_path() /
          (std::string("tinystage-engine-") + info->test_suite_name() + "-" + info->name());
    // A run that broke off before TearDown may have left files under this same name.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    files = std::make_unique<engine::FolderFileAccess>(dir.string());
    eng = std::make_unique<engine::Engine>(
        engine::Backends{nullptr, nullptr, nullptr, &trace, &platform, files.get()});
    eng->log().setSink([this](std::string_view tag, std::string_view msg) {
        log.push_back(std::string(tag) + ": " + std::string(msg));
    });
    stage().setFrameSize({1024, 768});
    stage().setDesignResolutionSize(1024, 768, engine::ResolutionPolicy::ExactFit);
}

void EngineTest::TearDown() {
    eng.reset();
    std::filesystem::remove_all(dir);
}

void EngineTest::writePicture(const std::string& name, int w, int h) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4, 200);
    std::vector<std::uint8_t> png;
    ASSERT_TRUE(engine::encodePng(w, h, px.data(), png));
    writeFile(name, std::string(png.begin(), png.end()));
}

void EngineTest::writeFile(const std::string& name, const std::string& content) {
    std::ofstream(dir / name, std::ios::binary) << content;
}

engine::Scene* EngineTest::runScene() {
    auto scene = engine::Scene::create();
    // Taken before the move, which leaves `scene` empty.
    engine::Scene* raw = scene.get();
    stage().runWithScene(std::move(scene));
    return raw;
}
