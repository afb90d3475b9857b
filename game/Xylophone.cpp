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
    using engine::Sprite;
    frame.begin(this, kFrame);
    frame.addBackground();
    frame.addControls();
    const float sx = frame.scale.sx, sy = frame.scale.sy;

    for (int k = 1; k <= 2; ++k) {
        sticks[k] = addChild(Sprite::create(numberedFile(kStickImage, k)), 0);
        sticks[k]->setScale(sx, sy);
    }
    for (int k = 1; k <= 2; ++k) sticks[k]->setPosition(kStickAt[k].x * sx, kStickAt[k].y * sy);

    for (int i = 1; i <= kKeys; ++i) {
        keys[i] = addChild(Sprite::create(numberedFile(kKeyImage, i)), 0);
        keys[i]->setScale(sx, sy);
    }
    for (int i = 1; i <= kKeys; ++i) keys[i]->setPosition(kKeyAt[i].x * sx, kKeyAt[i].y * sy);

    frame.addCurtain();
    frame.finish([this](engine::Vec2 p) { onTouch(p); });
    return true;
}

void Xylophone::changeTexture() {
    for (int i = 1; i <= kKeys; ++i) keys[i]->setTexture(numberedFile(kKeyImage, i));
}

void Xylophone::onTouch(engine::Vec2 p) {
    auto& audio = engine::Engine::current().audio();
    // The sticks are decoration and never tested.
    for (int i = 1; i <= kKeys; ++i) {
        if (!keys[i]->boundingBox().contains(p)) continue;
        // One note at a time.
        audio.stopAllEffects();
        frame.burstAt(keys[i]->position());
        audio.playEffect(numberedFile(kKeySound, i));
        keys[i]->setTexture(numberedFile(kKeyStruckImage, i));
        // Keyed by the callback: a pending restore keeps its time and brings back every key.
        scheduleOnce(&Xylophone::changeTexture, kKeyRestore);
        screen::buttonPop(keys[i], frame.scale.sx, frame.scale.sy);
        return;
    }
}
