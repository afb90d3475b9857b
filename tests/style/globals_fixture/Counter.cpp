/*
 * Keeps mutable globals and a static local side by side with constants.
 */
#include "globals_fixture/Counter.h"

#include <string>

int taps = 0;

namespace {
const char* lastScreen = "MainScreen";
const char* const kFirstScreen = "LoadingScreen";
constexpr int kTiles = 8;
const std::string kTitle = "TinyStage";
}  // namespace

int tiles() {
    static int calls = 0;
    // The screens compare as pointers, not text: 8 + 0 + 0 + 1 gives 9.
    return kTiles + (++calls > 0 ? 0 : 1) + (lastScreen == kFirstScreen) + !kTitle.empty();
}
