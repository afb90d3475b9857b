// What the SDL2_mixer tests share: sounds as WAV files made in memory, and an engine whose sound
// goes to SDL's dummy driver with its log kept, over the file access a test gives it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/backends/sdl/audio.h"
#include "engine/core/engine.h"

namespace test {

// A 48 kHz 16-bit WAV file of interleaved stereo samples.
inline engine::Bytes wavFile(const std::vector<std::int16_t>& stereo) {
    const auto data = static_cast<std::uint32_t>(stereo.size() * 2);
    engine::Bytes b;
    auto text = [&](const char* s) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(s[i]));
    };
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](std::uint16_t v) {
        b.push_back(static_cast<std::uint8_t>(v));
        b.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    text("RIFF");
    u32(36 + data);
    text("WAVE");
    text("fmt ");
    u32(16);
    u16(1);
    u16(2);
    u32(48000);
    u32(48000 * 4);
    u16(4);
    u16(16);
    text("data");
    u32(data);
    for (const std::int16_t v : stereo) u16(static_cast<std::uint16_t>(v));
    return b;
}

// A 48 kHz stereo WAV file of `seconds` at one level throughout (no quiet lead-in to trim).
inline engine::Bytes levelWav(double seconds) {
    return wavFile(
        std::vector<std::int16_t>(static_cast<std::size_t>(seconds * 48000) * 2, 0x1010));
}

template <class Files>
class DummySound : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        device = std::make_unique<engine::sdl::SdlAudioDevice>(256);
        ASSERT_TRUE(device->isOpen()) << device->openError();
        eng = std::make_unique<engine::Engine>(
            engine::Backends{nullptr, device.get(), nullptr, nullptr, nullptr, &files});
        eng->log().setSink([this](std::string_view, std::string_view m) { log.emplace_back(m); });
    }
    void TearDown() override {
        eng.reset();
        device.reset();
        unsetenv("SDL_AUDIODRIVER");
    }
    // Log lines naming `file` (quoted, as the engine names files) that also hold `part`.
    std::size_t loggedAbout(const std::string& file, const std::string& part = "") const {
        return static_cast<std::size_t>(std::count_if(log.begin(), log.end(), [&](const auto& l) {
            return l.find("'" + file + "'") != std::string::npos &&
                   l.find(part) != std::string::npos;
        }));
    }

    Files files;
    std::unique_ptr<engine::sdl::SdlAudioDevice> device;
    std::unique_ptr<engine::Engine> eng;
    std::vector<std::string> log;
};

}  // namespace test
