// The game with one activity put straight on the stage (no loading screen, no fade), and the
// helpers the frame and instrument tests share: the instruments by their place on their bar in
// the game's list of screens, what the frame shows, the audio calls as short strings, and a
// sprite's scale at a glance.
#pragma once

#include <string>
#include <vector>

#include "engine/core/sprite.h"
#include "game/BandView.h"
#include "game/GuitarView.h"
#include "game/NumberedFile.h"
#include "game/Particle.h"
#include "game/PianoView.h"
#include "game/Screens.h"
#include "game/Xylophone.h"
#include "game_fixture.h"

// Numbered as the instrument switcher bar numbers them.
enum class Instrument { Piano = 1, Xylophone = 2, Band = 3, Guitar = 4 };

// The screen an instrument (or a learning screen) is, in the game's list of screens.
inline const ScreenEntry* entryOn(SwitcherBar bar, int slot) { return screens().onBar(bar, slot); }
inline const char* screenClass(Instrument i) {
    const ScreenEntry* e = entryOn(SwitcherBar::Instrument, static_cast<int>(i));
    return e ? e->name : "";
}

// What the activity frame shows, found by its pictures: the Back button, the bar's four buttons,
// the curtain halves, the background (the screen's first picture) and the particle layer.
struct FrameParts {
    engine::Sprite* background = nullptr;
    engine::Sprite* backButton = nullptr;
    engine::Sprite* switcherButtons[5] = {};  // 1..4
    engine::Sprite* curtain[3] = {};          // 1 left, 2 right
    Particle* particles = nullptr;
};

class ActivityFixture : public GameFixture {
  protected:
    // Launches once, then shows a new screen of the entry at once. The screen starts counting at
    // the clock's current time; the call returns one frame later with the audio record cleared.
    engine::Layer* open(const ScreenEntry* entry) {
        if (!entry) {
            ADD_FAILURE() << "no such screen in the list";
            return nullptr;
        }
        return show(*entry);
    }
    engine::Layer* open(Instrument i) {
        return open(entryOn(SwitcherBar::Instrument, static_cast<int>(i)));
    }
    // The screen of class T, made from its own row as the game makes it.
    template <class T>
    T* open() {
        for (const ScreenEntry& row : screens())
            if (row.make == &T::createScene) {
                show(row);
                return screen<T>();
            }
        ADD_FAILURE() << "no row of the list makes this screen";
        return nullptr;
    }

    // The frame of the running activity.
    FrameParts frame() {
        FrameParts f;
        engine::Layer* layer = screen<engine::Layer>();
        if (!layer) return f;
        for (const auto& c : layer->children()) {
            if (!f.background) f.background = dynamic_cast<engine::Sprite*>(c.get());
            if (auto* p = dynamic_cast<Particle*>(c.get())) f.particles = p;
        }
        f.backButton = sprite("Back.png");
        for (int i = 1; i <= 4; ++i) {
            f.switcherButtons[i] = sprite(numberedFile("InstrumentLevelBtn%d.png", i));
            if (!f.switcherButtons[i])
                f.switcherButtons[i] = sprite(numberedFile("LevelsBtn%d.png", i));
        }
        for (int k = 1; k <= 2; ++k) f.curtain[k] = sprite(numberedFile("Curtain_%d.png", k));
        return f;
    }

    // Each instrument's first playable item and the sound it makes.
    engine::Sprite* firstItem(Instrument i) {
        switch (i) {
            case Instrument::Piano:
                return screen<PianoView>()->keys[1];
            case Instrument::Xylophone:
                return screen<Xylophone>()->keys[1];
            case Instrument::Band:
                return screen<BandView>()->instruments[1];
            case Instrument::Guitar:
                return screen<GuitarView>()->noteButtons[1];
        }
        return nullptr;
    }
    static const char* firstItemSound(Instrument i) {
        switch (i) {
            case Instrument::Piano:
                return "PianoView_Snd1.mp3";
            case Instrument::Xylophone:
                return "XView_Snd1.mp3";
            case Instrument::Band:
                return "drum1.mp3";
            case Instrument::Guitar:
                return "Do.mp3";
        }
        return "";
    }

    // The audio calls since the last clear: "effect F", "effects_stop", "music F loop",
    // "music_stop", "music_volume V".
    std::vector<std::string> calls() const {
        std::vector<std::string> out;
        for (const auto& c : audio.calls()) {
            std::string s = c.what;
            if (c.what == "effect" || c.what == "music")
                s += " " + c.file + (c.loop ? " loop" : "");
            if (c.what == "music_volume") s += " " + std::to_string(static_cast<int>(c.value));
            out.push_back(s);
        }
        return out;
    }
    // The calls up to and including the first "effect buttons.mp3": what a frame button did before
    // the next screen's own start-up noise.
    std::vector<std::string> callsThroughButtonSound() const {
        std::vector<std::string> out;
        for (const auto& s : calls()) {
            out.push_back(s);
            if (s == "effect buttons.mp3") break;
        }
        return out;
    }
    int count(const std::string& call) const {
        int n = 0;
        for (const auto& s : calls()) n += s == call;
        return n;
    }

    void tapOn(const engine::Node* n) { tap(n->position()); }

  private:
    engine::Layer* show(const ScreenEntry& row) {
        if (!launched_) {
            launch();
            launched_ = true;
        }
        stage().runWithScene(row.createScene());
        step();
        audio.clear();
        return screen<engine::Layer>();
    }

    bool launched_ = false;
};

inline void expectScale(const engine::Node* n, float sx, float sy, const char* when) {
    EXPECT_NEAR(n->scaleX(), sx, 1e-3) << when;
    EXPECT_NEAR(n->scaleY(), sy, 1e-3) << when;
}
