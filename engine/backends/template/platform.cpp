/*
 * Gives a fixed frame size, a clock that stays at 0 and no input; a requested quit stays set.
 */
#include "engine/backends/template/platform.h"

namespace engine::templ {

Size Platform::frameSize() const { return {1024, 768}; }
double Platform::now() const { return 0; }
void Platform::takeInput(Engine&) {}
bool Platform::quitRequested() const { return quit_; }
void Platform::requestQuit() { quit_ = true; }
bool Platform::openURL(const std::string&) { return false; }

}  // namespace engine::templ
