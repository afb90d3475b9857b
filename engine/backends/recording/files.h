// The recording backend's file access: an asset store held in memory, filled by the test, so a
// test can serve exactly the bytes it means (a broken picture, a huge one) with no file system.
#pragma once

#include <map>
#include <string>

#include "engine/core/files.h"

namespace engine {

class MemoryFileAccess final : public FileAccess {
  public:
    void add(const std::string& name, Bytes bytes) { files_[name] = std::move(bytes); }
    void add(const std::string& name, const std::string& text) {
        files_[name] = Bytes(text.begin(), text.end());
    }
    void remove(const std::string& name) { files_.erase(name); }
    std::size_t size() const { return files_.size(); }
    // How many reads were asked for, served or not.
    std::size_t reads() const { return reads_; }

    bool read(const std::string& name, std::size_t maxBytes, Bytes& out, std::string& why) override;
    bool exists(const std::string& name) override { return files_.count(name) != 0; }

  private:
    std::map<std::string, Bytes, std::less<>> files_;
    std::size_t reads_ = 0;
};

}  // namespace engine
