// The desktop window.
#pragma once
