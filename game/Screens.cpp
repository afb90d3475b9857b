// The only file that includes every screen.
#include "game/Screens.h"

#include <optional>

#include "game/AlphabetView.h"
#include "game/AnimalInstrumentView.h"
#include "game/AnimalSoundView.h"
#include "game/BandView.h"
#include "game/GuitarView.h"
#include "game/LevelScreen.h"
#include "game/LoadingScreen.h"
#include "game/MainScreen.h"
#include "game/NumbersView.h"
#include "game/PianoView.h"
#include "game/Xylophone.h"

namespace {

// Each row holds a name, the router code, the switcher bar, the place on that bar and the scene
// factory. LoadingScreen has no code, so no router value can lead to it. Rows without a bar carry
// place 0; on each bar the places run from 1 to 4 without a gap, so Guitar is 4 among the
// instruments and Numbers starts again at 1.
constexpr ScreenEntry kScreens[] = {
    {"LoadingScreen", std::nullopt, SwitcherBar::None, 0, &LoadingScreen::createScene},
    {"MainScreen", RouterCode::MainScreen, SwitcherBar::None, 0, &MainScreen::createScene},
    {"LevelScreen", RouterCode::LevelScreen, SwitcherBar::None, 0, &LevelScreen::createScene},
    {"PianoView", RouterCode::Piano, SwitcherBar::Instrument, 1, &PianoView::createScene},
    {"Xylophone", RouterCode::Xylophone, SwitcherBar::Instrument, 2, &Xylophone::createScene},
    {"BandView", RouterCode::Band, SwitcherBar::Instrument, 3, &BandView::createScene},
    {"GuitarView", RouterCode::Guitar, SwitcherBar::Instrument, 4, &GuitarView::createScene},
    {"NumbersView", RouterCode::Numbers, SwitcherBar::Learning, 1, &NumbersView::createScene},
    {"AlphabetView", RouterCode::Alphabet, SwitcherBar::Learning, 2, &AlphabetView::createScene},
    {"AnimalSoundView", RouterCode::AnimalSounds, SwitcherBar::Learning, 3,
     &AnimalSoundView::createScene},
    {"AnimalInstrumentView", RouterCode::AnimalInstruments, SwitcherBar::Learning, 4,
     &AnimalInstrumentView::createScene},
};

// Built at compile time, so it is ready even for code that runs before main.
constexpr ScreenTable kTable{kScreens};

}  // namespace

// The reference stays valid for the whole run, and callers own nothing.
const ScreenTable& screens() { return kTable; }
