// The null backend's file access: an empty asset store, so every asset is missing.
#pragma once

#include "engine/core/files.h"

namespace engine::null {

class FileAccess final : public engine::FileAccess {
  public:
    bool read(const std::string& name, std::size_t, Bytes& out, std::string& why) override {
        out.clear();
        why = "no asset store (" + name + ")";
        return false;
    }
    bool exists(const std::string&) override { return false; }
};

}  // namespace engine::null
