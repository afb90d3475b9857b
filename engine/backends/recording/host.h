// A host bridge that knows a chosen set of static methods and records every call and address,
// for tests. The desktop stand-in builds on it too (it answers the game's three methods).
#pragma once

#include <set>
#include <string>
#include <vector>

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
    bool openURL(const std::string& url) override;

    const std::vector<Call>& calls() const { return calls_; }
    std::vector<std::string> methodsCalled() const;
    const std::vector<std::string>& urls() const { return urls_; }
    void clear() {
        calls_.clear();
        urls_.clear();
    }

  private:
    std::set<std::string> known_;
    std::vector<Call> calls_;
    std::vector<std::string> urls_;
};

}  // namespace engine
