// What every host shares at start-up.
#pragma once
