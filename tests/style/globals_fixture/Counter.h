// A header that keeps a count for everyone: the kind of state the game may not have.
#pragma once

extern int taps;
