// How a screen leaves for another: through the loading screen with a router code, straight to a
// sibling on a switcher bar, after a menu button's press, or on the Back key. Screens never include
// one another; they find their way through the list of screens that the game hands over at launch.
#pragma once

#include <memory>

#include "engine/core/node.h"
#include "game/Routes.h"
#include "game/ScreenKit.h"

namespace navigation {

// The list the other calls look in, kept by the running engine. GameApp hands it over at launch,
// before the first screen is made: the list includes every screen, so no screen can include it.
void useScreens(const ScreenTable& screens);

// The fade every scene change uses, in seconds.
inline constexpr float kFade = 0.5f;

// A new loading scene; empty when it cannot be made.
std::unique_ptr<engine::Scene> loadingScene();
// A new scene of the screen `route` leads to; empty when no screen has that code or it cannot be
// made.
std::unique_ptr<engine::Scene> sceneFor(RouterCode route);

// Replace the running scene by a new loading screen inside the fade (whichLevel already set).
void showLoadingScreen();
// Set the router code, then showLoadingScreen().
void leaveTo(RouterCode route);
// Replace the running scene by the screen behind button `slot` of `bar` inside the fade, leaving
// whichLevel alone. A sibling that cannot be made leaves the running screen where it is rather
// than a blank stage.
void switchTo(SwitcherBar bar, int slot);

// The delay between a menu tap and its action: long enough for the menu press to finish.
inline constexpr float kMenuDelay = 0.8f;
enum class ClickSound { Play, None };
// A menu button that leads elsewhere: the click, input off, the menu press, and the action as a
// one-shot timer once the press is over. Input stays off until the action or a fade turns it on.
template <class T>
void menuTap(T* screen, engine::Node* button, void (T::*action)(),
             ClickSound sound = ClickSound::Play) {
    if (sound == ClickSound::Play) kit::playClick();
    kit::TouchOff();
    kit::menuPress(button);
    screen->scheduleOnce(action, kMenuDelay);
}

// What the Back key does first on the screens that leave on it: silence the effects and drop
// every pending timer of the screen, so none fires after it has gone.
void stopForBack(engine::Node* screen);

}  // namespace navigation
