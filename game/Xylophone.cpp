#include "game/Xylophone.h"

#include "engine/core/engine.h"
#include "game/ScreenFrame.h"

namespace {

// A note rings on into the loading screen: the Back button stops nothing here.
const FrameRow kFrame{.bar = SwitcherBar::Instrument,
                      .ownIndex = 2,
                      .background = "Xylophone_Bg.png",
                      .onBackButton = {},
                      .onBarButton = {Stops::Effects}};

const char* const kKeyImage = "XView_Key%d.png";
const char* const kKeyStruckImage = "XView_Key%d_2.png";
const char* const kKeySound = "XView_Snd%d.mp3";
constexpr int kKeys = 8;
// Numbered from the right: key 1 is the rightmost, the highest bar.
const engine::Vec2 kKeyAt[kKeys + 1] = {{},         {922, 368}, {812, 363}, {699, 363}, {587, 364},
                                        {476, 362}, {365, 362}, {250, 364}, {128, 368}};
constexpr float kKeyRestore = 0.2f;

const char* const kStickImage = "XView_Stick%d.png";
// Stick 1 below the row of keys, stick 2 above it.
const engine::Vec2 kStickAt[3] = {{}, {513, 262}, {512, 473}};

}  // namespace

std::unique_ptr<Xylophone> Xylophone::create() { return screen::make<Xylophone>(); }
std::unique_ptr<engine::Scene> Xylophone::createScene() { return screen::sceneOf<Xylophone>(); }

bool Xylophone::init() {
    frame.setUp(this, kFrame);
    const screen::Scale& s = frame.scale;

    for (int k = 1; k <= 2; ++k)
        sticks[k] = screen::addSprite(this, numberedFile(kStickImage, k), kStickAt[k], s);
    for (int i = 1; i <= kKeys; ++i)
        keys[i] = screen::addSprite(this, numberedFile(kKeyImage, i), kKeyAt[i], s);

    frame.addCurtain();
    frame.keepSoundsReady(kKeySound, kKeys);
    frame.keepPicturesReady(kKeyStruckImage, kKeys);
    frame.finish([this](engine::Vec2 p) { onTouch(p); });
    return true;
}

void Xylophone::changeTexture() {
    for (int i = 1; i <= kKeys; ++i) keys[i]->setTexture(numberedFile(kKeyImage, i));
}

void Xylophone::onTouch(engine::Vec2 p) {
    // The sticks are decoration and never tested.
    if (const int i = screen::hitAt(keys, kKeys, p)) {
        auto& audio = engine::Engine::current().audio();
        // One note at a time.
        audio.stopAllEffects();
        frame.burstAt(keys[i]->position());
        audio.playEffect(numberedFile(kKeySound, i));
        keys[i]->setTexture(numberedFile(kKeyStruckImage, i));
        // Keyed by the callback: a pending restore keeps its time and brings back every key.
        scheduleOnce(&Xylophone::changeTexture, kKeyRestore);
        screen::buttonPop(keys[i], frame.scale.sx, frame.scale.sy);
    }
}
