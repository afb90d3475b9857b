/*
 * Gives the benchmarks a prepared stage, a way into the running scene and simulated input. Once
 * the stage is prepared and a scene is running, the layer lookups start from that scene, and the
 * sprite search walks the tree beneath to turn picture names into tap points. The pointers
 * returned here are borrowed from the scene graph, so they last only as long as the nodes they
 * point to.
 */
#include "bench/bench_screens.h"

#include <cstdio>
#include <map>

#include "engine/backends/files/folder_files.h"
#include "engine/core/frame.h"
#include "engine/core/particles.h"
#include "game/Navigation.h"
#include "game/Particle.h"
#include "game/Screens.h"

namespace bench {

engine::FileAccess* assetFiles(const std::string& folder) {
    static std::map<std::string, std::unique_ptr<engine::FolderFileAccess>> readers;
    // The lookup inserts an empty entry for a folder seen for the first time, which the next line
    // fills; later calls get the same pointer back.
    auto& reader = readers[folder];
    if (!reader) reader = std::make_unique<engine::FolderFileAccess>(folder);
    return reader.get();
}

void prepareStage(engine::Engine& e) {
    navigation::useScreens(screens());
    e.stage().setView(std::make_unique<engine::View>(engine::View{"bench", {1024, 768}}));
    e.stage().setAnimationInterval(engine::kAnimationInterval);
    e.stage().setDesignResolutionSize(1024, 768, engine::ResolutionPolicy::ExactFit);
}

namespace {
// Depth first, a parent before its children; a sprite that matches is still searched for matches
// below it.
void collect(engine::Node* n, const std::function<bool(const std::string&)>& match,
             std::vector<engine::Sprite*>& out) {
    if (auto* s = dynamic_cast<engine::Sprite*>(n); s && match(s->file())) out.push_back(s);
    for (const auto& c : n->children()) collect(c.get(), match, out);
}
}  // namespace

std::vector<engine::Sprite*> spritesWhere(engine::Node* root,
                                          const std::function<bool(const std::string&)>& match) {
    std::vector<engine::Sprite*> out;
    if (root) collect(root, match, out);
    return out;
}

engine::Node* screenLayer(engine::Engine& e) {
    engine::Scene* scene = e.stage().runningScene();
    if (!scene) return nullptr;
    for (const auto& c : scene->children()) {
        if (dynamic_cast<engine::Layer*>(c.get())) return c.get();
    }
    // With no layer among the direct children the scene itself serves, so null means only that no
    // scene is running.
    return scene;
}

engine::Node* particleLayer(engine::Engine& e) {
    engine::Node* screen = screenLayer(e);
    if (!screen) return nullptr;
    for (const auto& c : screen->children()) {
        if (dynamic_cast<Particle*>(c.get())) return c.get();
    }
    return screen;
}

void addBursts(engine::Engine& e, int count) {
    engine::Node* layer = particleLayer(e);
    if (!layer) return;
    for (int i = 0; i < count; ++i) {
        auto burst = engine::ParticleSystem::create("fruit.plist");
        // The remainders keep x in 80..959 and y in 120..679, inside the design size. Burst 0
        // lands at (80, 120) and burst 10 at (170, 170), since 970 % 880 is 90 and 610 % 560 is
        // 50.
        burst->setPosition(static_cast<float>(80 + (i * 97) % 880),
                           static_cast<float>(120 + (i * 61) % 560));
        burst->setDuration(0.5f);
        // Ownership moves to the layer here, so the burst has to be set up before this line.
        layer->addChild(std::move(burst));
    }
}

namespace {
std::string numbered(const char* pattern, int n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, pattern, n);
    return buf;
}
}  // namespace

// A target whose picture is not found adds no point, and an unknown screen name gives an empty
// list.
std::vector<engine::Vec2> tapTargets(engine::Engine& e, const std::string& screen) {
    std::vector<engine::Vec2> out;
    engine::Node* layer = screenLayer(e);
    auto centreOf = [](engine::Sprite* s, float below) {
        const engine::Size size = s->contentSize();
        // Local y grows upwards, so `below` lowers the point by that share of the height: 0.3 on a
        // sprite 300 high gives y = 60.
        const engine::Vec2 local{size.width / 2, size.height * (0.5f - below)};
        return s->convertToWorldSpace(local);
    };
    auto firstWith = [&](const std::string& file) -> engine::Sprite* {
        auto found = spritesWhere(layer, [&](const std::string& f) { return f == file; });
        return found.empty() ? nullptr : found.front();
    };
    if (screen == "PianoView") {
        // Low on the key: the song buttons on the front board lie over the keys' tops.
        for (int i = 1; i <= 8; ++i) {
            if (auto* s = firstWith(numbered("PainioView_Key%d.png", i)))
                out.push_back(centreOf(s, 0.3f));
        }
    } else if (screen == "BandView") {
        // The loop starts at 1, so the first entry only makes the index equal the drum's number.
        const char* images[] = {"",           "Drum_1.png", "Drum_2.png", "Drum_3.png",
                                "Drum_4.png", "Drum_5.png", "Drum_6.png"};
        for (int i = 1; i <= 6; ++i) {
            if (auto* s = firstWith(images[i])) out.push_back(centreOf(s, 0));
        }
    } else if (screen == "AlphabetView") {
        for (int n = 1; n <= 26; ++n) {
            // 64 + n is the ASCII capital: 1 gives A.png, 26 gives Z.png.
            if (auto* s = firstWith(std::string(1, static_cast<char>(64 + n)) + ".png"))
                out.push_back(centreOf(s, 0));
        }
    }
    return out;
}

// The loop bounds match those in tapTargets, so that entry i here pairs with point i there.
std::vector<std::string> tapSounds(const std::string& screen) {
    std::vector<std::string> out;
    if (screen == "PianoView") {
        for (int i = 1; i <= 8; ++i) out.push_back(numbered("PianoView_Snd%d.mp3", i));
    } else if (screen == "BandView") {
        for (int i = 1; i <= 6; ++i) out.push_back(numbered("drum%d.mp3", i));
    } else if (screen == "AlphabetView") {
        for (int n = 1; n <= 26; ++n) out.push_back(numbered("Sound_2_%d.mp3", n));
    }
    return out;
}

void runFrames(engine::Engine& e, int frames) {
    for (int i = 0; i < frames; ++i) engine::stepFrame(e);
}

void tapAt(engine::Engine& e, engine::Vec2 design) {
    // Both phases carry touch id 0 and the same point, with no frame stepped between them.
    e.events().dispatchTouches(engine::TouchPhase::Began, {engine::Touch{0, design}});
    e.events().dispatchTouches(engine::TouchPhase::Ended, {engine::Touch{0, design}});
}

}  // namespace bench
