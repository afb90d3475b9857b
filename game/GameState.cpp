/*
 * Both accessors look their object up in the current engine's context, so neither is a global of
 * its own.
 */
#include "game/GameState.h"

#include "engine/core/engine.h"
#include "game/AppSettings.h"

GameState& gameState() { return engine::Engine::current().context<GameState>(); }

AppSettings& appSettings() { return engine::Engine::current().context<AppSettings>(); }
