// The four learning screens put straight on the stage, by their place on the learning bar in the
// game's list of screens, with their items (tiles or animals) reached alike: where each waits,
// where it belongs, when its entry move starts and what a tap on it plays.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "activity_fixture.h"
#include "engine/core/particles.h"
#include "game/AnimalInstrumentView.h"
#include "game/AnimalSoundView.h"

// Numbered as the learning switcher bar numbers them.
enum class Learning { Numbers = 1, Alphabet = 2, AnimalSound = 3, AnimalInstrument = 4 };

inline const char* learningClass(Learning l) {
    const ScreenEntry* e = entryOn(SwitcherBar::Learning, static_cast<int>(l));
    return e ? e->name : "";
}

inline void PrintTo(Learning l, std::ostream* os) { *os << learningClass(l); }

inline int itemCount(Learning l) {
    switch (l) {
        case Learning::Numbers:
            return 20;
        case Learning::Alphabet:
            return 26;
        case Learning::AnimalSound:
            return 15;
        case Learning::AnimalInstrument:
            return 9;
    }
    return 0;
}

inline constexpr double kFrameTime = engine::kAnimationInterval;

// What a child sees of item n: where it waits, where it comes to rest, when (seconds since the
// screen started) it leaves its waiting place, its picture and what a tap on it plays. Written out
// from the game description, not read from the screens.
struct ItemPlan {
    engine::Vec2 wait, home;
    double movesAt;
    std::string picture, sound;
};

enum class Ease { BackOut, ElasticOut };
inline Ease entryEase(Learning l) {
    return l == Learning::AnimalSound ? Ease::ElasticOut : Ease::BackOut;
}

inline ItemPlan plan(Learning l, int n) {
    const std::string num = std::to_string(n);
    switch (l) {
        case Learning::Numbers: {
            static const engine::Vec2 slot[21] = {
                {},         {123, 469}, {252, 469}, {381, 469}, {510, 469}, {639, 469}, {768, 469},
                {897, 469}, {125, 329}, {252, 329}, {381, 329}, {510, 329}, {639, 329}, {768, 329},
                {897, 329}, {125, 188}, {252, 188}, {381, 188}, {510, 188}, {639, 188}, {768, 188}};
            return {{slot[n].x, 1200}, slot[n], 0.5 + 0.1 * n, num + ".png", num + ".mp3"};
        }
        case Learning::Alphabet: {
            static const float rowY[4] = {534, 417, 300, 179};
            const int column = n <= 21 ? (n - 1) % 7 : n - 21;
            const float x = 133.0f + 127.0f * static_cast<float>(column);
            const float y = rowY[n <= 21 ? (n - 1) / 7 : 3];
            return {{x, 1200},
                    {x, y},
                    0.5 + 0.1 * n,
                    std::string(1, static_cast<char>('A' + n - 1)) + ".png",
                    "Sound_2_" + num + ".mp3"};
        }
        case Learning::AnimalSound: {
            static const float rowY[3] = {552, 370, 184};
            static const float startX[3] = {1200, -1200, 1200};
            static const double movesAt[3] = {1.7, 2.3, 2.9};
            const int row = (n - 1) / 5, column = (n - 1) % 5;
            const float x = 150.0f + 183.0f * static_cast<float>(column);
            return {{startX[row], rowY[row]},
                    {x, rowY[row]},
                    movesAt[row],
                    "Animal-" + num + ".png",
                    "Animal-" + num + ".mp3"};
        }
        case Learning::AnimalInstrument: {
            static const engine::Vec2 home[10] = {{},         {139, 354}, {311, 423}, {545, 446},
                                                  {705, 426}, {924, 353}, {228, 185}, {447, 220},
                                                  {723, 209}, {904, 169}};
            const bool upper = n <= 5;
            return {{upper ? 1200.0f : -1200.0f, home[n].y},
                    home[n],
                    upper ? 1.7 : 2.0,
                    "AnimalInstrument_" + num + ".png",
                    "Animal_" + num + "_song.mp3"};
        }
    }
    return {};
}

class LearningFixture : public ActivityFixture {
  protected:
    using ActivityFixture::open;
    engine::Layer* open(Learning l) {
        opened_ = l;
        return open(entryOn(SwitcherBar::Learning, static_cast<int>(l)));
    }

    // Item n (1-based) of the learning screen opened last, found by its picture (which a tap
    // never changes).
    engine::Sprite* item(int n) { return sprite(plan(opened_, n).picture); }

    // The newest particle system on the running screen's particle layer.
    std::optional<engine::Vec2> lastBurst() {
        Particle* particles = frame().particles;
        if (!particles) return std::nullopt;
        std::optional<engine::Vec2> at;
        for (const auto& c : particles->children()) {
            if (dynamic_cast<engine::ParticleSystem*>(c.get())) at = c->position();
        }
        return at;
    }

  private:
    Learning opened_ = Learning::Numbers;
};

inline void expectAt(const engine::Node* n, engine::Vec2 p, const std::string& what) {
    EXPECT_NEAR(n->position().x, p.x, 1e-3) << what;
    EXPECT_NEAR(n->position().y, p.y, 1e-3) << what;
}
