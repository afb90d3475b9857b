#include "host/desktop/headless_runner.h"

int runHeadless(const Options&) { return 0; }
