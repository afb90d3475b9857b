// Start-up as every host does it: the view with the platform's frame size, the application made
// current, its rendering attributes asked for, then launch finished.
#pragma once

namespace engine {

class Application;
class Engine;

// Returns what the application's launch returned.
bool launch(Engine& engine, Application& app);

}  // namespace engine
