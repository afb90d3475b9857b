/*
 * Implements the piano as a direct call into the band, hence the second include.
 */
#include "Piano.h"

#include "Band.h"

void piano() { band(); }
