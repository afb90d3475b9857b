// The frame all eight activity screens share: background, Back button, a switcher bar of four
// sibling activities, the curtain that opens with its sound, the particle layer, the Back key, and
// the table of what each screen stops on its Back button and on a bar button. An activity owns one
// ActivityFrame, configured with its row of the table, and calls its steps in creation order; the
// frame's touch tests run before the activity's own.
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
#include "game/ScreenFrame.h"

enum class SwitcherBar { Instrument, Learning };
enum class Stops { Effects, Music };

// One screen's row of the frame table.
struct FrameRow {
    SwitcherBar bar;
    int ownIndex;                     // this screen's button on its bar, 1..4
    const char* background;           // full-screen picture
    std::vector<Stops> onBackButton;  // stopped in this order
    std::vector<Stops> onBarButton;
    // The band and guitar make their particle layer before they wire the Back key.
    bool particleLayerFirst = false;
};

// Lives inside its screen (a member): the listeners it wires hold on to it, so it is never copied.
class ActivityFrame {
  public:
    ActivityFrame() = default;
    ActivityFrame(const ActivityFrame&) = delete;
    ActivityFrame& operator=(const ActivityFrame&) = delete;

    // Step 1: the Back-key listener, the scale factors and the particle layer at z-order 100
    // (the particle layer first when the row says so).
    void begin(engine::Layer* screen, const FrameRow& row);
    // Step 2: the background, z-order 0, before any other sprite.
    void addBackground();
    // Steps 3 and 4: the Back button and the four bar buttons.
    void addControls();
    // Steps 1 to 4 in a row, for the screens that add nothing of their own between them.
    void setUp(engine::Layer* screen, const FrameRow& row);
    // Steps 6 and 7: the two curtain halves sliding open after 0.5 s, and the timer of 0.5 s that
    // plays the curtain sound (EntrySound).
    void addCurtain();
    // Step 9: the touch listener, which runs the frame's tests and then `content` with the point
    // in the screen's coordinates unless the frame ended the touch; then input on. Moved, ended
    // and cancelled touches do nothing.
    void finish(std::function<void(engine::Vec2)> content);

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

    // The sounds this screen's taps play and the pictures they swap in, decoded while the screen
    // is made so that no tap waits for a decoder; they stay decoded for as long as the screen.
    // `pattern` holds one %d, numbered 1..count.
    void keepSoundsReady(const char* pattern, int count);
    void keepSoundReady(const std::string& file);
    void keepPicturesReady(const char* pattern, int count);

    screen::Scale scale;
    Particle* particles = nullptr;
    engine::Sprite* background = nullptr;
    engine::Sprite* backButton = nullptr;
    engine::Sprite* switcherButtons[30] = {};  // slots 1..4
    engine::Sprite* curtain[3] = {};           // 1 left, 2 right

  private:
    void stop(const std::vector<Stops>& what);

    engine::Layer* screen_ = nullptr;
    FrameRow row_{};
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
    void flip(const screen::Scale& scale);
};
