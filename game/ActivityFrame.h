// The frame all eight activity screens share: background, Back button, a switcher bar of four
// sibling activities, the curtain that opens with its sound, the particle layer, the Back key, and
// the table of what each screen stops on its Back button and on a bar button. An activity owns one
// ActivityFrame, configured with its row of the table, and calls its steps in the order they are
// declared below; the frame's touch tests run before the activity's own.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/audio.h"
#include "engine/core/images.h"
#include "engine/core/node.h"
#include "engine/core/sprite.h"
#include "engine/core/types.h"
#include "game/Particle.h"
#include "game/Routes.h"
#include "game/ScreenKit.h"

enum class Stops { Effects, Music };

// One screen's row of the frame table. Which bar the screen sits on, and where, is its row in the
// list of screens (Screens.h).
struct FrameRow {
    const char* background;           // full-screen picture
    std::vector<Stops> onBackButton;  // stopped in this order
    std::vector<Stops> onBarButton;
    // The band and guitar make their particle layer before they wire the Back key.
    bool particleLayerFirst = false;
};

// The piano's and xylophone's keys: struck one at a time, a struck key shows its struck picture
// until the key restore brings every key back. Each pattern holds one %d, numbered 1..count.
struct KeyRow {
    const char* image;
    const char* struckImage;
    const char* sound;
    int count;
};

// Lives inside its screen (a member): the listeners it wires hold on to it, so it is never copied.
class ActivityFrame {
  public:
    ActivityFrame() = default;
    ActivityFrame(const ActivityFrame&) = delete;
    ActivityFrame& operator=(const ActivityFrame&) = delete;

    // First: the Back-key listener, the scale factors and the particle layer at z-order 100 (the
    // particle layer first when the row says so). `self` is the screen's row of the list of
    // screens: its bar and slot.
    void begin(engine::Layer* screen, const ScreenEntry& self, const FrameRow& row);
    // Then the background, z-order 0, before any other sprite.
    void addBackground();
    // Then the Back button and the four buttons of the screen's bar.
    void addControls();
    // The three above in a row, for the screens that add nothing of their own between them.
    void setUp(engine::Layer* screen, const ScreenEntry& self, const FrameRow& row);
    // After the screen's own content: the two curtain halves sliding open after 0.5 s, and the
    // timer of 0.5 s that plays the curtain sound (EntrySound).
    void addCurtain();
    // Last, before the screen switches input on: the touch listener, which runs the frame's tests
    // and then `content` with the point in the screen's coordinates unless the frame ended the
    // touch. Moved, ended and cancelled touches do nothing.
    void listen(std::function<void(engine::Vec2)> content);

    // The Back button and bar tests; true when the touch ends here.
    bool handleControls(engine::Vec2 p);
    void onBackKey(int keyCode);
    static void EntrySound();
    // The event-complete burst at a tapped item, shown over the curtain on the next frame.
    void burstAt(engine::Vec2 at);
    // A tapped item that sounds one effect at a time: a burst where it is now, `effect` in place of
    // any other, and the button pop. With TapMotion::Stop whatever the item was doing stops before
    // the pop; with Keep the pop runs beside it (a falling tile still lands).
    enum class TapMotion { Keep, Stop };
    void soundTap(engine::Sprite* item, const std::string& effect,
                  TapMotion motion = TapMotion::Keep);
    // A tapped song button: a burst, `song` looping in place of the music, and the button pop.
    void songTap(engine::Sprite* button, const std::string& song);

    // Long enough to see a key go down, short enough to be back before the next tap of a child.
    static constexpr float kKeyRestore = 0.2f;
    // Key `i` of `row` struck: a burst where it is, its note in place of any other, its struck
    // picture and the button pop; `restore` (the screen's changeTexture) runs kKeyRestore later.
    // Keyed by the callback: a restore still pending keeps its time and brings back every key.
    template <class T>
    void strikeKey(T* screen, void (T::*restore)(), engine::Sprite* key, int i, const KeyRow& row) {
        soundKey(key, i, row);
        screen->scheduleOnce(restore, kKeyRestore);
    }
    // keys[1..row.count] back to their own pictures.
    static void restoreKeys(engine::Sprite* const* keys, const KeyRow& row);

    // The sounds this screen's taps play and the pictures they swap in, decoded while the screen
    // is made so that no tap waits for a decoder; they stay decoded for as long as the screen.
    // `pattern` holds one %d, numbered 1..count.
    void keepSoundsReady(const char* pattern, int count);
    void keepSoundReady(const std::string& file);
    void keepPicturesReady(const char* pattern, int count);
    // A key row's notes and struck pictures.
    void keepKeysReady(const KeyRow& row);

    kit::Scale scale;
    Particle* particles = nullptr;
    engine::Sprite* background = nullptr;
    engine::Sprite* backButton = nullptr;
    engine::Sprite* switcherButtons[5] = {};  // slots 1..4, as the bar numbers its buttons
    engine::Sprite* curtain[3] = {};          // 1 left, 2 right

  private:
    void stop(const std::vector<Stops>& what);
    void soundKey(engine::Sprite* key, int i, const KeyRow& row);

    engine::Layer* screen_ = nullptr;
    FrameRow row_{};
    SwitcherBar bar_ = SwitcherBar::None;
    int ownSlot_ = 0;
    std::vector<std::shared_ptr<const engine::Image>> keptPictures_;
    std::vector<engine::Audio::EffectHold> keptSounds_;
};

// The music mute button of the song screens (piano, guitar). It sets the audio engine's music
// volume, which outlives the screen: a fresh toggle shows on even when a sibling left the volume
// at 0, and its first tap then sets 0 again.
struct MusicToggle {
    const char* onImage;
    const char* offImage;
    engine::Sprite* sprite = nullptr;
    bool soundOff = false;

    // Flips the flag, the music volume and the picture, and pops the button.
    void flip(const kit::Scale& scale);
};
