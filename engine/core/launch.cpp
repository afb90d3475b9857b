/*
 * Connects an engine to an application: the view and the application pointer are set before any
 * application code runs.
 */
#include "engine/core/launch.h"

#include <memory>

#include "engine/core/application.h"
#include "engine/core/engine.h"

namespace engine {

bool launch(Engine& engine, Application& app) {
    engine.stage().setView(
        std::make_unique<View>(View{"TinyStage", engine.platform().frameSize()}));
    engine.setApplication(&app);
    app.initGLContextAttrs();
    return app.applicationDidFinishLaunching();
}

}  // namespace engine
