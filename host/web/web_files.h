// The browser's file access: the page downloads the assets and hands each one over as it arrives.
// The game never waits for the network: an asset it opens before its download is done is not
// there this time (read fails, arriving() says why), the page moves it to the head of its queue,
// and the host tells the engine's caches when it comes (or when the page gave up on it).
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
    // The page could not download `name` (an HTTP error, the network gone): it is missing now.
    void lost(const std::string& name);
    bool has(const std::string& name) const { return files_.count(name) != 0; }

    bool read(const std::string& name, std::size_t maxBytes, engine::Bytes& out,
              std::string& why) override;
    // Here, or on its way: the page's list of the files it downloads names it.
    bool exists(const std::string& name) override;
    // On the page's list, not here yet, and not given up.
    bool arriving(const std::string& name) override;

  private:
    std::map<std::string, engine::Bytes, std::less<>> files_;
    std::set<std::string, std::less<>> lost_;
    std::set<std::string, std::less<>> hurried_;  // asked for early, and moved up the queue
};

}  // namespace web
