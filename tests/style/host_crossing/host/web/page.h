// The page.
#pragma once
