/*
 * Registered methods become joined strings in a set, and a call is answered by looking up the same
 * joined string.
 */
#include "engine/backends/sdl/host.h"

namespace engine::sdl {

void SdlHostBridge::addMethod(const std::string& classPath, const std::string& method,
                              const std::string& signature) {
    // "a/B", "show" and "()V" are kept as "a/B.show ()V"; adding them twice changes nothing.
    known_.insert(classPath + "." + method + " " + signature);
}

bool SdlHostBridge::callStaticVoidMethod(const std::string& classPath, const std::string& method,
                                         const std::string& signature) {
    // Must join the parts exactly as addMethod does, or known methods are not found.
    return known_.count(classPath + "." + method + " " + signature) > 0;
}

}  // namespace engine::sdl
