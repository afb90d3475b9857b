#include "engine/core/images.h"

#include <png.h>

#include <cstdio>
#include <new>

namespace engine {

bool decodePng(const std::uint8_t* data, std::size_t size, Image& out) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, data, size)) return false;
    img.format = PNG_FORMAT_RGBA;
    // Refuse absurd sizes from a corrupted header rather than allocating gigabytes.
    if (img.width == 0 || img.height == 0 || img.width > 8192 || img.height > 8192) {
        png_image_free(&img);
        return false;
    }
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&img);
        return false;
    }
    out.width = static_cast<int>(img.width);
    out.height = static_cast<int>(img.height);
    out.rgba = std::move(pixels);
    return true;
}

bool encodePng(const std::string& path, int width, int height, const std::uint8_t* rgba) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(width);
    img.height = static_cast<png_uint_32>(height);
    img.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&img, path.c_str(), 0, rgba, 0, nullptr) != 0;
}

std::shared_ptr<const Image> ImageCache::get(const std::string& file) {
    if (auto it = cache_.find(file); it != cache_.end()) return it->second;
    auto img = std::make_shared<Image>();
    img->file = file;
    Bytes bytes;
    std::string why;
    bool ok = false;
    try {
        ok = files_ && files_->read(file, kMaxPictureFileBytes, bytes, why);
        if (ok && !decodePng(bytes.data(), bytes.size(), *img)) {
            ok = false;
            why = "not a readable PNG";
        }
    } catch (const std::bad_alloc&) {
        ok = false;
        why = "out of memory";
    }
    if (!ok) {
        img->placeholder = true;
        img->width = img->height = kPlaceholderSize;
        img->rgba.clear();
        if (onMissing_) onMissing_(file, "missing or unreadable picture (" + why + ")");
    }
    cache_.emplace(file, img);
    return img;
}

void ImageCache::purgeUnused() {
    for (auto it = cache_.begin(); it != cache_.end();) {
        // Placeholders stay so that a broken file is not read (and reported) again.
        if (it->second.use_count() == 1 && !it->second->placeholder) {
            it = cache_.erase(it);
        } else {
            ++it;
        }
    }
}

std::size_t ImageCache::residentBytes() const {
    std::size_t total = 0;
    for (const auto& [name, img] : cache_) total += img->rgba.size();
    return total;
}

}  // namespace engine
