#include "game/Xylophone.h"

#include "game/NumberedFile.h"
#include "game/ScreenKit.h"

namespace {

// A note rings on into the loading screen: the Back button stops nothing here.
const FrameRow kFrame{
    .background = "Xylophone_Bg.png", .onBackButton = {}, .onBarButton = {Stops::Effects}};

constexpr int kKeys = 8;
const KeyRow kKeyRow{"XView_Key%d.png", "XView_Key%d_2.png", "XView_Snd%d.mp3", kKeys};
// Numbered from the right: key 1 is the rightmost, the highest bar.
const engine::Vec2 kKeyAt[kKeys + 1] = {{},         {922, 368}, {812, 363}, {699, 363}, {587, 364},
                                        {476, 362}, {365, 362}, {250, 364}, {128, 368}};

const char* const kStickImage = "XView_Stick%d.png";
// Stick 1 below the row of keys, stick 2 above it.
const engine::Vec2 kStickAt[3] = {{}, {513, 262}, {512, 473}};

}  // namespace

std::unique_ptr<Xylophone> Xylophone::create(const ScreenEntry& row, GameState& state) {
    return kit::makeScreen<Xylophone>(row, state);
}
std::unique_ptr<engine::Scene> Xylophone::createScene(const ScreenEntry& row, GameState& state) {
    return kit::sceneOf(create(row, state));
}

bool Xylophone::init(const ScreenEntry& row, GameState& /*state*/) {
    frame.setUp(this, row, kFrame);
    const kit::Scale& s = frame.scale;

    for (int k = 1; k <= 2; ++k)
        sticks[k] = kit::addSprite(this, numberedFile(kStickImage, k), kStickAt[k], s);
    for (int i = 1; i <= kKeys; ++i)
        keys[i] = kit::addSprite(this, numberedFile(kKeyRow.image, i), kKeyAt[i], s);

    frame.addCurtain();
    frame.keepKeysReady(kKeyRow);
    frame.listen([this](engine::Vec2 p) { onTouch(p); });
    kit::TouchOn();
    return true;
}

void Xylophone::changeTexture() { ActivityFrame::restoreKeys(keys, kKeyRow); }

void Xylophone::onTouch(engine::Vec2 p) {
    // The sticks are decoration and never tested.
    if (const int i = kit::hitAt(keys, kKeys, p))
        frame.strikeKey(this, &Xylophone::changeTexture, keys[i], i, kKeyRow);
}
