// A file access whose files come late, as a browser's do on a slow line: a file announced with
// `comingLater` is on its way (arriving(), exists()) but not readable until `arrive` hands it
// over, or until `giveUp` says it will never come.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "engine/backends/recording/files.h"

namespace test {

class LateFileAccess final : public engine::FileAccess {
  public:
    void add(const std::string& name, engine::Bytes bytes) { here_.add(name, std::move(bytes)); }
    void comingLater(const std::string& name, engine::Bytes bytes) {
        onTheWay_[name] = std::move(bytes);
    }
    void arrive(const std::string& name) {
        here_.add(name, std::move(onTheWay_.at(name)));
        onTheWay_.erase(name);
    }
    void giveUp(const std::string& name) { onTheWay_.erase(name); }

    bool read(const std::string& name, std::size_t maxBytes, engine::Bytes& out,
              std::string& why) override {
        return here_.read(name, maxBytes, out, why);
    }
    bool exists(const std::string& name) override {
        return here_.exists(name) || onTheWay_.count(name) != 0;
    }
    bool arriving(const std::string& name) override { return onTheWay_.count(name) != 0; }

  private:
    engine::MemoryFileAccess here_;
    std::map<std::string, engine::Bytes> onTheWay_;
};

}  // namespace test
