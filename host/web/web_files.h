// The browser's file access: the page downloads the assets and hands each one over as it arrives;
// an asset the game opens before its download is done is fetched there and then, so a slow
// network delays a picture rather than losing it.
#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <string>

#include "engine/core/files.h"

namespace web {

class WebFileAccess final : public engine::FileAccess {
  public:
    // Takes the bytes of asset `name` (a later copy of the same name replaces it).
    void add(const std::string& name, engine::Bytes bytes);
    bool has(const std::string& name) const { return files_.count(name) != 0; }

    bool read(const std::string& name, std::size_t maxBytes, engine::Bytes& out,
              std::string& why) override;
    // Here, or on its way: the page's list of the files it downloads names it.
    bool exists(const std::string& name) override;

  private:
    std::map<std::string, engine::Bytes, std::less<>> files_;
    std::set<std::string, std::less<>> missing_;  // asked for late and not to be had
};

}  // namespace web
