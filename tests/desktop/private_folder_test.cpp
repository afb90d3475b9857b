// The player's fallback asset folder is never one another local user could have made: nothing
// world-writable on the way, and under a sticky folder such as /tmp only what root or this user
// owns. The folders are made here with the modes each case needs.
#include "host/common/private_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

TEST(PrivateFolder, OnlyFoldersNoOtherUserCouldHaveMade) {
    const fs::path root =
        fs::path(::testing::TempDir()) / ("tinystage_private_" + std::to_string(::getpid()));
    fs::remove_all(root);
    struct Case {
        const char* path;  // under root
        mode_t mode;       // of its last part
        bool othersOwn;    // its last part owned by someone else
        bool privateFolder;
    };
    const Case cases[] = {
        {"mine", 0755, false, true},
        {"open", 0777, false, false},
        {"open/inside", 0755, false, false},
        {"sticky", 01777, false, false},
        {"sticky/mine", 0755, false, true},
        {"sticky/theirs", 0755, true, false},
        {"sticky/theirs/assets", 0755, false, false},
        {"missing", 0, false, false},
    };
    fs::create_directories(root);
    ::chmod(root.c_str(), 0755);
    const bool canGiveAway = ::geteuid() == 0;
    for (const Case& c : cases) {
        if (c.othersOwn && !canGiveAway) continue;
        const fs::path p = root / c.path;
        if (c.mode) {
            fs::create_directory(p);
            ::chmod(p.c_str(), c.mode);
            if (c.othersOwn) {
                ASSERT_EQ(::chown(p.c_str(), 65534, 65534), 0);
            }
        }
    }
    for (const Case& c : cases) {
        if (c.othersOwn && !canGiveAway) continue;
        // The checks look at the folder above root too: it must be private for the cases to mean
        // what they say.
        if (!isPrivateFolder(root.string())) GTEST_SKIP() << root << " is not private itself";
        EXPECT_EQ(isPrivateFolder((root / c.path).string()), c.privateFolder) << c.path;
    }
    fs::remove_all(root);
}
