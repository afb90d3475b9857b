// Whether a folder the player falls back to could have been put there, or filled, by another
// local user. A copied binary looks for its assets in places it was built or installed with; one
// built under /tmp names a folder that anyone may create before it is run.
#pragma once

#include <string>

// False when `folder` is missing, is world-writable, or lies under a world-writable folder that
// is not sticky, or under a sticky one (such as /tmp) by way of a folder that neither root nor
// this user owns.
bool isPrivateFolder(const std::string& folder);
