/*
 * Shows the screen by returning straight to the router with 0, which opens nothing.
 */
#include "Screen.h"

#include "Router.h"

void showScreen() { route(0); }
