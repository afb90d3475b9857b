// A router that builds every screen, and a screen that leaves through the router: neither header
// includes the other, but each source includes the other's header.
#pragma once

void route(int code);
