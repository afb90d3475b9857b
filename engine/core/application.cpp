/*
 * Forwards an address to the engine that is current when called.
 */
#include "engine/core/application.h"

#include "engine/core/engine.h"

namespace engine {

bool Application::openURL(const std::string& url) { return Engine::current().openURL(url); }

}  // namespace engine
