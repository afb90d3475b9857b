// The recording backend's host: knows a chosen set of static methods and records every call, for
// tests and the headless runner.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/backends/recording/recent.h"
#include "engine/core/host.h"

namespace engine {

class RecordingHostBridge : public HostBridge {
  public:
    struct Call {
        std::string classPath, method, signature;
        bool found;
    };
    // Methods named "classPath.method signature" are found; every other is not.
    void addMethod(const std::string& classPath, const std::string& method,
                   const std::string& signature);
    bool callStaticVoidMethod(const std::string& classPath, const std::string& method,
                              const std::string& signature) override;

    // The latest calls in order: at least the last `window` (kRecentCalls unless set; recent.h).
    const std::vector<Call>& calls() const { return calls_; }
    void setCallWindow(std::size_t window) { window_ = window > 0 ? window : 1; }
    std::vector<std::string> methodsCalled() const;
    void clear() { calls_.clear(); }

  private:
    std::set<std::string> known_;
    std::vector<Call> calls_;
    std::size_t window_ = kRecentCalls;
};

}  // namespace engine
