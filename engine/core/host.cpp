/*
 * Forwards a call to the bridge in use and traces it either way; a method the host lacks costs a
 * log line and gives the caller no error.
 */
#include "engine/core/host.h"

#include "engine/core/engine.h"

namespace engine {

void Host::callStaticVoidMethod(const std::string& classPath, const std::string& method,
                                const std::string& signature) {
    const bool found = bridge_->callStaticVoidMethod(classPath, method, signature);
    engine_.trace().emit("host", {{"method", method}, {"found", found}});
    if (!found) {
        engine_.log().write("engine", "host method " + classPath + "." + method + signature +
                                          " not found; call skipped");
    }
}

}  // namespace engine
