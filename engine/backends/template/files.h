// Template backend, asset store: the skeleton for reading assets by name (from an Android
// package's assets, a browser's file store, a folder).
#pragma once

#include "engine/core/files.h"

namespace engine::templ {

class FileAccess final : public engine::FileAccess {
  public:
    // Refuse a name that isAssetName() refuses, and anything that is not a plain file; know the
    // size before reading and refuse more than `maxBytes`. Say why in `why`.
    bool read(const std::string& name, std::size_t maxBytes, Bytes& out, std::string& why) override;
    // Whether the store holds `name`, without reading it: a language's folder is asked for every
    // name the game opens.
    bool exists(const std::string& name) override;
};

}  // namespace engine::templ
