// The router codes that name the game's screens, and the rows of the one list of screens: what a
// screen needs to name another screen without including it. The game's list itself is Screens.h,
// the only file that includes every screen; a screen reaches it through Navigation.h.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "engine/core/node.h"

// The values of GameState::whichLevel: which screen the next loading screen leads to.
enum class RouterCode : std::int32_t {
    MainScreen = 0,
    Piano = 1,
    Band = 2,
    Xylophone = 3,
    Guitar = 4,
    AnimalInstruments = 5,
    AnimalSounds = 6,
    Numbers = 7,
    Alphabet = 8,
    LevelScreen = 9,
};

// The two rows of four sibling activities at the top right of every activity.
enum class SwitcherBar { None, Instrument, Learning };

struct GameState;
struct ScreenEntry;

// Makes a screen from its own row, so that the screen never has to ask the list who it is.
using SceneFactory = std::unique_ptr<engine::Scene> (*)(const ScreenEntry& row, GameState& state);

struct ScreenEntry {
    const char* name;                 // the screen's name in the trace and scene dumps
    std::optional<RouterCode> route;  // none for the loading screen: no code leads to it
    SwitcherBar bar;
    int slot;  // its button on its bar, 1..4; 0 off the bars
    SceneFactory make;

    // A new scene of this screen on the running engine's game state; empty when it cannot be made.
    std::unique_ptr<engine::Scene> createScene() const;
};

// A list of screens and the ways the game looks a screen up in it; each lookup is nullptr when
// no row matches.
class ScreenTable {
  public:
    constexpr ScreenTable() = default;
    constexpr explicit ScreenTable(std::span<const ScreenEntry> rows) : rows_(rows) {}

    const ScreenEntry* begin() const { return rows_.data(); }
    const ScreenEntry* end() const { return rows_.data() + rows_.size(); }
    std::size_t size() const { return rows_.size(); }

    // The screen the router code leads to.
    const ScreenEntry* find(RouterCode route) const;
    // The screen behind button `slot` of `bar`.
    const ScreenEntry* onBar(SwitcherBar bar, int slot) const;
    const ScreenEntry* named(std::string_view name) const;
    // The screen between any two, the one row no code leads to.
    const ScreenEntry* loadingScreen() const;

  private:
    std::span<const ScreenEntry> rows_;
};
