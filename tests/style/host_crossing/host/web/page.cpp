#include "host/web/page.h"

#include "host/common/start.h"
#include "host/desktop/window.h"
