// The game with one activity put straight on the stage (no loading screen, no fade), and the
// helpers the frame and instrument tests share: the four instrument screens as table rows, the
// audio calls as short strings, and a sprite's scale at a glance.
#pragma once

#include <string>
#include <vector>

#include "engine/core/sprite.h"
#include "game/ActivityFrame.h"
#include "game/BandView.h"
#include "game/GuitarView.h"
#include "game/PianoView.h"
#include "game/Xylophone.h"
#include "game_fixture.h"

enum class Instrument { Piano, Xylophone, Band, Guitar };

inline const char* screenClass(Instrument i) {
    switch (i) {
        case Instrument::Piano:
            return "PianoView";
        case Instrument::Xylophone:
            return "Xylophone";
        case Instrument::Band:
            return "BandView";
        case Instrument::Guitar:
            return "GuitarView";
    }
    return "";
}

// What the instrument switcher bar's buttons lead to, in index order (slot 0 unused).
inline const Instrument kBarTarget[5] = {Instrument::Piano, Instrument::Piano,
                                         Instrument::Xylophone, Instrument::Band,
                                         Instrument::Guitar};

class ActivityFixture : public GameFixture {
  protected:
    // Launches once, then shows a new T at once. The screen starts counting at the clock's
    // current time; the call returns one frame later with the audio record cleared.
    template <class T>
    T* open() {
        if (!launched_) {
            launch();
            launched_ = true;
        }
        stage().runWithScene(T::createScene());
        step();
        audio.clear();
        return screen<T>();
    }
    engine::Layer* open(Instrument i) {
        switch (i) {
            case Instrument::Piano:
                return open<PianoView>();
            case Instrument::Xylophone:
                return open<Xylophone>();
            case Instrument::Band:
                return open<BandView>();
            case Instrument::Guitar:
                return open<GuitarView>();
        }
        return nullptr;
    }

    // The frame of the running instrument screen.
    ActivityFrame* frame() {
        if (auto* s = screen<PianoView>()) return &s->frame;
        if (auto* s = screen<Xylophone>()) return &s->frame;
        if (auto* s = screen<BandView>()) return &s->frame;
        if (auto* s = screen<GuitarView>()) return &s->frame;
        return nullptr;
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
    bool launched_ = false;
};

inline void expectScale(const engine::Node* n, float sx, float sy, const char* when) {
    EXPECT_NEAR(n->scaleX(), sx, 1e-3) << when;
    EXPECT_NEAR(n->scaleY(), sy, 1e-3) << when;
}
