// The two components no screen adds (the settings panel and the hint overlay), shown over the
// main screen when the desktop player asks for them (--demo-settings, --demo-hints), so that
// people can see and script them.
#pragma once

#include "engine/core/node.h"

// Called by the main screen at the end of its initialisation; does nothing unless a demo flag of
// appSettings() is set.
void addDemoComponents(engine::Layer* mainScreen);
