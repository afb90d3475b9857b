/*
 * Searches the table from the front, so the first matching row wins and an empty table gives
 * nullptr.
 */
#include "game/Routes.h"

#include <algorithm>

namespace {

template <class Pred>
const ScreenEntry* firstWhere(const ScreenTable& table, Pred pred) {
    const ScreenEntry* found = std::find_if(table.begin(), table.end(), pred);
    return found == table.end() ? nullptr : found;
}

}  // namespace

const ScreenEntry* ScreenTable::find(RouterCode route) const {
    // An empty route equals no code, so the loading screen's row is never found here.
    return firstWhere(*this, [route](const ScreenEntry& e) { return e.route == route; });
}

const ScreenEntry* ScreenTable::onBar(SwitcherBar bar, int slot) const {
    // Rows off the bars share None and slot 0, so searching for those would return an arbitrary
    // screen.
    if (bar == SwitcherBar::None) return nullptr;
    return firstWhere(*this,
                      [bar, slot](const ScreenEntry& e) { return e.bar == bar && e.slot == slot; });
}

const ScreenEntry* ScreenTable::named(std::string_view name) const {
    return firstWhere(*this, [name](const ScreenEntry& e) { return name == e.name; });
}

const ScreenEntry* ScreenTable::loadingScreen() const {
    // Tests for a missing code, not for zero: MainScreen has code 0 and does not match.
    return firstWhere(*this, [](const ScreenEntry& e) { return !e.route; });
}
