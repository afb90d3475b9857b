/*
 * Declares the screen's entry point, so callers need nothing of the router.
 */
#pragma once

void showScreen();
