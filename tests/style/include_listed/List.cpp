// The list of screens includes both screens; the piano includes the band as well, which only the
// list may do.
#include "Band.h"
#include "Piano.h"
