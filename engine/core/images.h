// Pictures by file name: read through the file access, decoded once with libpng into RGBA pixels
// and cached, so that sprite sizes
// (and so hit boxes) come from the files themselves. A missing or unreadable file never fails a
// caller: it is reported once and stands in as a placeholder of a fixed size.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/files.h"
#include "engine/core/types.h"

namespace engine {

struct Image {
    std::string file;  // the name it was asked for, e.g. "Back.png"
    int width = 0;     // pixels
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, straight (not premultiplied) alpha
    bool placeholder = false;        // true when the file was missing or unreadable
    // Backends keep their own copy (a GPU texture) here, released with the image.
    mutable std::shared_ptr<void> backendData;

    Size size() const { return {static_cast<float>(width), static_cast<float>(height)}; }
};

// Decodes a PNG file's bytes into RGBA; returns false (and leaves `out` empty) on any fault.
bool decodePng(const std::uint8_t* data, std::size_t size, Image& out);
// Encodes RGBA pixels as a PNG file.
bool encodePng(const std::string& path, int width, int height, const std::uint8_t* rgba);

class ImageCache {
  public:
    static constexpr int kPlaceholderSize = 64;
    // Called once per broken file with its name and what is wrong with it.
    using MissingHandler = std::function<void(const std::string& file, const std::string& why)>;

    void setFiles(FileAccess* files) { files_ = files; }
    void setMissingHandler(MissingHandler h) { onMissing_ = std::move(h); }
    std::shared_ptr<const Image> get(const std::string& file);
    // Drops the pictures that nothing but the cache holds any more.
    void purgeUnused();
    std::size_t size() const { return cache_.size(); }
    std::size_t residentBytes() const;

  private:
    FileAccess* files_ = nullptr;
    MissingHandler onMissing_;
    std::map<std::string, std::shared_ptr<const Image>, std::less<>> cache_;
};

}  // namespace engine
