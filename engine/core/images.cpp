#include "engine/core/images.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

namespace engine {

namespace {

std::string mebibytes(std::size_t bytes) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f MiB", static_cast<double>(bytes) / (1 << 20));
    return buf;
}

// One picture being read. libpng's incremental reader is used rather than its whole-file one:
// that one, once the last row is in, inflates whatever compressed data is left just to check it,
// which a file of a few megabytes can make gigabytes of zeros. This one hands zlib a row's room
// at a time, so what it inflates is what the header's rows need and at most one row more; that
// row past the end is where it stops, and the picture is refused.
struct PngRead {
    Image* out = nullptr;
    std::size_t maxPixelBytes = 0;
    std::vector<std::uint8_t> pixels;
    bool tooLarge = false;
    bool excess = false;  // compressed data inflating past the last row
    bool outOfMemory = false;
    bool done = false;  // the end of the image was reached
};

void onWarning(png_structp png, png_const_charp message) {
    // "Extra compressed data in IDAT": the stream goes on inflating after the last row. (Bytes
    // after the stream's end, which inflate to nothing, are "Extra compression data" and harmless.)
    if (std::strncmp(message, "Extra compressed data", 21) == 0) {
        static_cast<PngRead*>(png_get_progressive_ptr(png))->excess = true;
        png_error(png, "compressed data past the picture's rows");
    }
}

void onError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void onInfo(png_structp png, png_infop info) {
    auto* r = static_cast<PngRead*>(png_get_progressive_ptr(png));
    const png_uint_32 w = png_get_image_width(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    // Refuse absurd sizes from a corrupted header rather than allocating gigabytes.
    if (w == 0 || h == 0 || w > kMaxPictureSide || h > kMaxPictureSide)
        png_error(png, "picture size out of range");
    r->out->width = static_cast<int>(w);
    r->out->height = static_cast<int>(h);
    const std::size_t need = std::size_t{w} * h * 4;
    if (need > r->maxPixelBytes) {
        // Known from the header alone: nothing is allocated for it.
        r->tooLarge = true;
        png_error(png, "over budget");
    }
    // Any kind of PNG as 8-bit straight RGBA.
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    if (png_get_valid(png, info, PNG_INFO_gAMA) || png_get_valid(png, info, PNG_INFO_sRGB) ||
        png_get_valid(png, info, PNG_INFO_iCCP))
        png_set_alpha_mode(png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != std::size_t{w} * 4) png_error(png, "unexpected row layout");
    try {
        r->pixels.assign(need, 0);
    } catch (const std::bad_alloc&) {
        r->outOfMemory = true;
    }
    if (r->outOfMemory) png_error(png, "out of memory");
}

void onRow(png_structp png, png_bytep row, png_uint_32 number, int) {
    auto* r = static_cast<PngRead*>(png_get_progressive_ptr(png));
    if (!row || number >= static_cast<png_uint_32>(r->out->height)) return;
    png_progressive_combine_row(png, r->pixels.data() + std::size_t{number} * r->out->width * 4,
                                row);
}

void onEnd(png_structp png, png_infop) {
    static_cast<PngRead*>(png_get_progressive_ptr(png))->done = true;
}

// Feeds the file to the reader in slices, stopping at the first refusal. No C++ object lives in
// this frame: libpng leaves it by longjmp.
bool feed(png_structp png, png_infop info, const std::uint8_t* data, std::size_t size,
          const PngRead* r) {
    if (setjmp(png_jmpbuf(png))) return false;
    constexpr std::size_t kSlice = 64 * 1024;
    for (std::size_t at = 0; at < size && !r->done; at += kSlice) {
        png_process_data(png, info, const_cast<png_bytep>(data + at), std::min(kSlice, size - at));
    }
    return r->done;
}

}  // namespace

bool decodePng(const std::uint8_t* data, std::size_t size, Image& out, std::size_t maxPixelBytes,
               bool* tooLarge, bool* excess) {
    if (tooLarge) *tooLarge = false;
    if (excess) *excess = false;
    if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &onError, &onWarning);
    if (!png) throw std::bad_alloc();
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        throw std::bad_alloc();
    }
    PngRead r;
    r.out = &out;
    r.maxPixelBytes = maxPixelBytes;
    png_set_progressive_read_fn(png, &r, &onInfo, &onRow, &onEnd);
    const bool ok = feed(png, info, data, size, &r);
    png_destroy_read_struct(&png, &info, nullptr);
    if (tooLarge) *tooLarge = r.tooLarge;
    if (excess) *excess = r.excess;
    if (r.outOfMemory) throw std::bad_alloc();
    if (!ok) return false;
    out.rgba = std::move(r.pixels);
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
    // The second call stores the number of bytes it wrote in size, and the buffer is cut to that.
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
    Entry e{std::make_shared<Image>()};
    load(file, e);
    cache_.emplace(file, e);
    return e.image;
}

bool ImageCache::stillArriving(const std::string& file, const Entry& e) const {
    return files_ && (files_->arriving(file) || (e.dense && files_->arriving(kDenseFolder + file)));
}

void ImageCache::load(const std::string& file, Entry& e) {
    Image* img = e.image.get();
    *img = Image{};
    img->file = file;
    e.overBudget = false;
    e.dense = dense_;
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
                return;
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
    bool excess = false;
    try {
        ok = files_ && files_->read(file, kMaxPictureFileBytes, bytes, why);
        if (ok && !decodePng(bytes.data(), bytes.size(), *img,
                             budget_ - std::min(resident_, budget_), &overBudget, &excess)) {
            ok = false;
            if (overBudget) {
                const std::size_t need = static_cast<std::size_t>(img->width) *
                                         static_cast<std::size_t>(img->height) * 4;
                why = "its " + std::to_string(img->width) + " x " + std::to_string(img->height) +
                      " pixels take " + mebibytes(need) + ", more than is left of the " +
                      mebibytes(budget_) + " picture budget";
            } else if (excess) {
                why = "its compressed data inflates past what its " + std::to_string(img->width) +
                      " x " + std::to_string(img->height) + " pixels need";
            } else {
                why = "not a readable PNG";
            }
        }
    } catch (const std::bad_alloc&) {
        ok = false;
        why = "out of memory";
    }
    if (!ok) {
        img->width = img->height = kPlaceholderSize;
        img->rgba.clear();
        img->rgba.shrink_to_fit();
        if (!overBudget && stillArriving(file, e)) {
            // Not a broken file, only a slow line: nothing to report, and nothing that looks
            // broken to a child for the seconds until it comes.
            img->late = true;
            try {
                img->rgba.assign(std::size_t{kPlaceholderSize} * kPlaceholderSize * 4, 0);
            } catch (const std::bad_alloc&) {
                img->placeholder = true;
            }
        } else {
            img->placeholder = true;
            if (onMissing_) onMissing_(file, "missing or unreadable picture (" + why + ")");
        }
    }
    e.overBudget = overBudget;
    resident_ += img->rgba.size();
}

std::size_t ImageCache::filesArrived() {
    std::size_t changed = 0;
    for (auto& [file, e] : cache_) {
        if (!e.image->late || stillArriving(file, e)) continue;
        resident_ -= e.image->rgba.size();
        load(file, e);
        ++changed;
    }
    return changed;
}

void ImageCache::purgeUnused() {
    for (auto it = cache_.begin(); it != cache_.end();) {
        const Entry& e = it->second;
        // Placeholders stay so that a broken file is not read (and reported) again; one refused
        // for the budget may fit later.
        if (e.image.use_count() == 1 && (!e.image->placeholder || e.overBudget)) {
            // Subtracted before the erase, which destroys the entry that e refers to.
            resident_ -= e.image->rgba.size();
            it = cache_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
