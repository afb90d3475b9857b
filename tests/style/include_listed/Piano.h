/*
 * Declares the piano's entry point without exposing its dependency on the band.
 */
#pragma once

void piano();
