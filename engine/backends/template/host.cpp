/*
 * Answers each host call with false and calls nothing.
 */
#include "engine/backends/template/host.h"

namespace engine::templ {

bool HostBridge::callStaticVoidMethod(const std::string&, const std::string&, const std::string&) {
    return false;
}

}  // namespace engine::templ
