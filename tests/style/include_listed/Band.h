/*
 * Declares the band's entry point, which the piano's source calls directly.
 */
#pragma once

void band();
