/*
 * Passes requests out of the game: named static methods go through the engine's host bridge, and
 * the store address goes to the application object or, without one, the engine.
 */
#include "game/HostCalls.h"

#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "game/AppSettings.h"

void callHostMethod(const char* method) {
    engine::Engine::current().host().callStaticVoidMethod(kHostActivityClass, method,
                                                          kHostMethodSignature);
}

void openStorePage() {
    engine::Engine& e = engine::Engine::current();
    if (engine::Application* app = e.application()) {
        app->openURL(appSettings().storeUrl);
    } else {
        e.openURL(appSettings().storeUrl);
    }
}
