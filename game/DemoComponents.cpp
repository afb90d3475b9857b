#include "game/DemoComponents.h"

#include "game/AppSettings.h"
#include "game/Hint.h"
#include "game/ScreenKit.h"
#include "game/setting_penal.h"

namespace {

// Above everything the main screen shows (its buttons sit at 10, its particle layer at 100); the
// hints over the panel, so the hand is never hidden behind a button.
constexpr int kPanelZ = 1000;
constexpr int kHintZ = 1001;

}  // namespace

void addDemoComponents(engine::Layer* mainScreen) {
    if (!mainScreen) return;
    const AppSettings& settings = appSettings();
    if (settings.demoSettings) mainScreen->addChild(setting_penal::create(), kPanelZ);
    if (settings.demoHints) {
        if (Hint* hint = mainScreen->addChild(Hint::create(), kHintZ)) {
            // The main screen's Play button and more-apps button (top right corner).
            const kit::Scale s = kit::scaleFactors();
            const engine::Vec2 play{525 * s.sx, 195 * s.sy};
            const engine::Vec2 moreApps{1024 - 60 * s.sx, 768 - 60 * s.sy};
            hint->ShowRoundHint(2, play);
            hint->OneWayHint(4, play, moreApps);
        }
    }
}
