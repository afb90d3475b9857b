// The game's whole tour played with every asset served from memory, through the real SDL2_mixer
// device on SDL's dummy driver, so pictures, particle descriptions and sounds are all decoded from
// the bytes handed over rather than from files: the traces must be those the runner gives on the
// asset folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/backends/files/folder_files.h"
#include "engine/backends/recording/files.h"
#include "engine/backends/sdl/audio.h"
#include "host/common/headless_runner.h"

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every asset, read once through the folder reader (so by the same names the game asks for).
void loadAssets(engine::MemoryFileAccess& memory) {
    engine::FolderFileAccess folder(TINYSTAGE_ASSETS);
    for (const auto& entry : fs::recursive_directory_iterator(TINYSTAGE_ASSETS)) {
        if (!entry.is_regular_file()) continue;
        const std::string name = fs::relative(entry.path(), TINYSTAGE_ASSETS).generic_string();
        engine::Bytes bytes;
        std::string why;
        ASSERT_TRUE(folder.read(name, 64u << 20, bytes, why)) << name << ": " << why;
        memory.add(name, std::move(bytes));
    }
}

}  // namespace

TEST(MemoryAssets, EveryCaseTracesAsOnTheAssetFolder) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::MemoryFileAccess memory;
    loadAssets(memory);
    ASSERT_GT(memory.size(), 100u);
    const fs::path cases = fs::path(TINYSTAGE_SOURCE_DIR) / "tests/e2e/cases";
    const fs::path work =
        fs::temp_directory_path() / ("tinystage_memory_" + std::to_string(getpid()));
    fs::create_directories(work);
    int played = 0;
    for (const auto& entry : fs::directory_iterator(cases)) {
        if (entry.path().extension() != ".script") continue;
        const fs::path expected = fs::path(entry.path()).replace_extension(".trace");
        if (!fs::exists(expected)) continue;
        engine::sdl::SdlAudioDevice audio(256);
        ASSERT_TRUE(audio.isOpen()) << audio.openError();
        const std::size_t readsBefore = memory.reads();
        Options options;
        options.headless = true;
        options.script = entry.path().string();
        options.trace = (work / expected.filename()).string();
        // A folder with no assets in it: anything not served from memory would be missing.
        options.assets = work.string();
        const fs::path here = fs::current_path();
        // The scripts' dumps and screenshots land here, a folder of each case's own: a run
        // replaces no file it did not write itself.
        const fs::path folder = work / entry.path().stem();
        fs::create_directories(folder);
        fs::current_path(folder);
        const int status = runHeadless(options, HeadlessBackends{&memory, &audio, {}});
        fs::current_path(here);
        EXPECT_EQ(status, 0) << entry.path().filename();
        // A sound the device could not decode, or an asset not served, would show in the trace as
        // a missing asset.
        EXPECT_EQ(readAll(options.trace), readAll(expected)) << entry.path().filename();
        EXPECT_GT(memory.reads(), readsBefore) << entry.path().filename();
        ++played;
    }
    EXPECT_GT(played, 0) << "no case with a trace was found";
    fs::remove_all(work);
    unsetenv("SDL_AUDIODRIVER");
}
