// Creating each screen (pictures decoded and uploaded, sounds it plays decoded) and a tour of all
// eleven on the SDL software painter and SDL2_mixer (disk driver): the peak resident size, and the
// textures and decoded sound resident while each screen shows. Prints one JSON object.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench/bench_screens.h"
#include "engine/backends/sdl/audio.h"
#include "engine/backends/sdl/renderer.h"
#include "engine/core/frame.h"
#include "game/Screens.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// kB from /proc/self/status ("VmRSS", "VmHWM").
long statusKb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::string(key).size() + 1);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string assets = TINYSTAGE_BENCH_ASSETS;
    if (argc > 1) assets = argv[1];
    setenv("SDL_AUDIODRIVER", "disk", 0);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 0);
    SDL_Init(SDL_INIT_VIDEO);
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, 1024, 768, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdlRenderer = SDL_CreateSoftwareRenderer(surface);
    {
        engine::sdl::SdlRenderer painter(sdlRenderer);
        engine::sdl::SdlAudioDevice audio(256);
        engine::Engine e(engine::Backends{&painter, &audio, nullptr, nullptr, nullptr,
                                          bench::assetFiles(assets)});
        bench::prepareStage(e);

        std::printf("{\"screens\":[");
        double texturePeak = 0;
        bool first = true;
        for (const auto& s : screens()) {
            const auto t0 = Clock::now();
            auto scene = s.createScene();
            const double createMs = msSince(t0);
            // Its pictures become textures the first time they are painted.
            engine::DrawList list;
            const auto t1 = Clock::now();
            if (!e.stage().runningScene()) {
                e.stage().runWithScene(std::move(scene));
                e.stage().buildDrawList(list);
            } else {
                e.stage().replaceScene(std::move(scene), 0.5f);
                e.stage().runningScene()->visit(list, engine::Affine{});
            }
            painter.paint(list);
            const double uploadMs = msSince(t1);
            // Play what the screen plays: its tap targets, else a spread of taps clear of the
            // Back button and the switcher bar (menus are left alone: their buttons lead away).
            std::vector<engine::Vec2> taps = bench::tapTargets(e, s.name);
            const std::string name = s.name;
            const bool menu =
                name == "LoadingScreen" || name == "MainScreen" || name == "LevelScreen";
            const double shownAt = e.stage().time();
            int frame = 0;
            std::size_t next = 0;
            while (e.stage().time() - shownAt < 4.5) {
                engine::stepFrame(e);
                ++frame;
                texturePeak = std::max(texturePeak, static_cast<double>(painter.textureBytes()));
                if (menu || e.stage().time() - shownAt < 1.0 || frame % 6) continue;
                if (taps.empty()) {
                    for (float y = 200; y <= 600; y += 100)
                        for (float x = 64; x < 1024; x += 128) taps.push_back({x, y});
                }
                if (next < taps.size()) bench::tapAt(e, taps[next++]);
            }
            std::printf(
                "%s{\"name\":\"%s\",\"create_ms\":%.3f,\"upload_ms\":%.3f,"
                "\"texture_bytes\":%zu,\"picture_bytes\":%zu,\"audio_bytes\":%zu,"
                "\"rss_kb\":%ld}",
                first ? "" : ",", s.name, createMs, uploadMs, painter.textureBytes(),
                e.images().residentBytes(), audio.decodedBytes(), statusKb("VmRSS:"));
            std::fflush(stdout);
            first = false;
        }
        std::printf("],\"texture_peak_bytes\":%.0f,\"peak_rss_kb\":%ld}\n", texturePeak,
                    statusKb("VmHWM:"));
    }
    SDL_DestroyRenderer(sdlRenderer);
    SDL_FreeSurface(surface);
    SDL_Quit();
    return 0;
}
