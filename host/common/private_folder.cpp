/*
 * Resolves the folder to its real path and walks down from the top, refusing it as soon as one
 * level could be replaced or filled by another user.
 */
#include "host/common/private_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

bool isPrivateFolder(const std::string& folder) {
    char buf[PATH_MAX];
    if (!::realpath(folder.c_str(), buf)) return false;
    const std::string path = buf;
    const uid_t me = ::geteuid();
    bool underSticky = false;
    // For /tmp/a/b the prefixes tested are /tmp, /tmp/a and /tmp/a/b; underSticky carries the
    // finding about each parent to its child.
    for (std::size_t end = 0; end != std::string::npos;) {
        end = path.find('/', end + 1);
        const std::string prefix = end == std::string::npos ? path : path.substr(0, end);
        struct stat st {};
        if (::stat(prefix.empty() ? "/" : prefix.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return false;
        // In a sticky folder only the owner of an entry can replace it.
        if (underSticky && st.st_uid != 0 && st.st_uid != me) return false;
        const bool last = end == std::string::npos;
        if (st.st_mode & S_IWOTH) {
            if (last || !(st.st_mode & S_ISVTX)) return false;
            underSticky = true;
        } else {
            underSticky = false;
        }
    }
    return true;
}
