/*
 * Opens a screen for code 1 and ignores every other code.
 */
#include "Router.h"

#include "Screen.h"

void route(int code) {
    // showScreen() calls back with 0, which fails this test, so the recursion ends.
    if (code == 1) showScreen();
}
