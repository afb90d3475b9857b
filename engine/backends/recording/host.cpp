/*
 * Answers host calls from a set of known methods and logs each call, found or not.
 */
#include "engine/backends/recording/host.h"

namespace engine {

void RecordingHostBridge::addMethod(const std::string& classPath, const std::string& method,
                                    const std::string& signature) {
    known_.insert(classPath + "." + method + " " + signature);
}

bool RecordingHostBridge::callStaticVoidMethod(const std::string& classPath,
                                               const std::string& method,
                                               const std::string& signature) {
    // The key must be built exactly as in addMethod, such as "a/B.show ()V"; the same method with
    // another signature is not found.
    const bool found = known_.count(classPath + "." + method + " " + signature) > 0;
    calls_.push_back({classPath, method, signature, found});
    keepRecent(calls_, window_);
    return found;
}

std::vector<std::string> RecordingHostBridge::methodsCalled() const {
    std::vector<std::string> out;
    for (const auto& c : calls_) out.push_back(c.method);
    return out;
}

}  // namespace engine
