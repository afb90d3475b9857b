#include "engine/core/images.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <new>

namespace engine {

namespace {

bool beginRead(png_image& img, const std::uint8_t* data, std::size_t size) {
    img = png_image{};
    img.version = PNG_IMAGE_VERSION;
    if (!data || !png_image_begin_read_from_memory(&img, data, size)) return false;
    // Refuse absurd sizes from a corrupted header rather than allocating gigabytes.
    if (img.width == 0 || img.height == 0 || img.width > kMaxPictureSide ||
        img.height > kMaxPictureSide) {
        png_image_free(&img);
        return false;
    }
    return true;
}

std::string mebibytes(std::size_t bytes) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f MiB", static_cast<double>(bytes) / (1 << 20));
    return buf;
}

}  // namespace

bool decodePng(const std::uint8_t* data, std::size_t size, Image& out, std::size_t maxPixelBytes,
               bool* tooLarge) {
    if (tooLarge) *tooLarge = false;
    png_image img;
    if (!beginRead(img, data, size)) return false;
    img.format = PNG_FORMAT_RGBA;
    if (PNG_IMAGE_SIZE(img) > maxPixelBytes) {
        // Known from the header alone: nothing is allocated for it.
        out.width = static_cast<int>(img.width);
        out.height = static_cast<int>(img.height);
        if (tooLarge) *tooLarge = true;
        png_image_free(&img);
        return false;
    }
    std::vector<std::uint8_t> pixels;
    try {
        pixels.resize(PNG_IMAGE_SIZE(img));
    } catch (const std::bad_alloc&) {
        png_image_free(&img);
        throw;
    }
    if (!png_image_finish_read(&img, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&img);
        return false;
    }
    out.width = static_cast<int>(img.width);
    out.height = static_cast<int>(img.height);
    out.rgba = std::move(pixels);
    return true;
}

bool encodePng(int width, int height, const std::uint8_t* rgba, std::vector<std::uint8_t>& out) {
    out.clear();
    if (width <= 0 || height <= 0 || !rgba) return false;
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(width);
    img.height = static_cast<png_uint_32>(height);
    img.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // The first call only measures.
    if (!png_image_write_to_memory(&img, nullptr, &size, 0, rgba, 0, nullptr)) return false;
    out.resize(size);
    if (!png_image_write_to_memory(&img, out.data(), &size, 0, rgba, 0, nullptr)) {
        out.clear();
        return false;
    }
    out.resize(size);
    return true;
}

bool wantsDensePictures(int width, int height) {
    const int longer = std::max(width, height);
    const int shorter = std::min(width, height);
    // 1.5 x 1024 = 1536 and 1.5 x 768 = 1152, compared in whole numbers.
    return 2 * longer >= 3 * 1024 && 2 * shorter >= 3 * 768;
}

std::shared_ptr<const Image> ImageCache::get(const std::string& file) {
    if (auto it = cache_.find(file); it != cache_.end()) return it->second.image;
    auto img = std::make_shared<Image>();
    img->file = file;
    if (dense_ && files_) {
        // The dense set is optional, picture by picture: without a readable one (not shipped,
        // not downloaded, or broken) the 1x picture stands, and nothing is reported.
        Bytes bytes;
        std::string why;
        bool overBudget = false;
        try {
            if (files_->read(kDenseFolder + file, kMaxPictureFileBytes, bytes, why) &&
                decodePng(bytes.data(), bytes.size(), *img, budget_ - std::min(resident_, budget_),
                          &overBudget)) {
                img->scale = 2;
                resident_ += img->rgba.size();
                cache_.emplace(file, Entry{img, false});
                return img;
            }
        } catch (const std::bad_alloc&) {
        }
        *img = Image{};
        img->file = file;
    }
    Bytes bytes;
    std::string why;
    bool ok = false;
    bool overBudget = false;
    try {
        ok = files_ && files_->read(file, kMaxPictureFileBytes, bytes, why);
        if (ok && !decodePng(bytes.data(), bytes.size(), *img,
                             budget_ - std::min(resident_, budget_), &overBudget)) {
            ok = false;
            if (overBudget) {
                const std::size_t need = static_cast<std::size_t>(img->width) *
                                         static_cast<std::size_t>(img->height) * 4;
                why = "its " + std::to_string(img->width) + " x " + std::to_string(img->height) +
                      " pixels take " + mebibytes(need) + ", more than is left of the " +
                      mebibytes(budget_) + " picture budget";
            } else {
                why = "not a readable PNG";
            }
        }
    } catch (const std::bad_alloc&) {
        ok = false;
        why = "out of memory";
    }
    if (!ok) {
        img->placeholder = true;
        img->width = img->height = kPlaceholderSize;
        img->rgba.clear();
        img->rgba.shrink_to_fit();
        if (onMissing_) onMissing_(file, "missing or unreadable picture (" + why + ")");
    }
    resident_ += img->rgba.size();
    cache_.emplace(file, Entry{img, overBudget});
    return img;
}

void ImageCache::purgeUnused() {
    for (auto it = cache_.begin(); it != cache_.end();) {
        const Entry& e = it->second;
        // Placeholders stay so that a broken file is not read (and reported) again; one refused
        // for the budget may fit later.
        if (e.image.use_count() == 1 && (!e.image->placeholder || e.overBudget)) {
            resident_ -= e.image->rgba.size();
            it = cache_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
