#include "host/common/start.h"
#include "host/desktop/window.h"
#include "host/web/page.h"
