/*
 * Acts as an empty store: every lookup and read fails.
 */
#include "engine/backends/template/files.h"

namespace engine::templ {

bool FileAccess::read(const std::string& name, std::size_t, Bytes& out, std::string& why) {
    // A reused buffer must not keep earlier bytes.
    out.clear();
    why = "the template backend has no asset store (" + name + ")";
    return false;
}

bool FileAccess::exists(const std::string&) { return false; }

}  // namespace engine::templ
