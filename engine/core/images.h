// Pictures by file name: read through the file access, decoded once with libpng into RGBA pixels
// and cached, so that sprite sizes (and so hit boxes) come from the files themselves. A missing or
// unreadable file never fails a caller: it is reported once and stands in as a placeholder of a
// fixed size. So does a picture whose decoded pixels would take the cache past its budget, known
// from the PNG header before anything is decoded, and one whose compressed data inflates to more
// than its header's size needs, found while inflating. A picture the file access has not got yet
// but is fetching (see FileAccess::arriving) is no fault: it stands in clear, in the placeholder's
// size, and becomes itself, in the same Image, once filesArrived() finds it there.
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
    bool late = false;  // true while the file is on its way: clear pixels in the placeholder's size
    // Pixels to a design unit along each axis: 2 for a picture of the dense set, whose pixels are
    // finer but whose size in design units (and so every hit box) is the 1x picture's.
    int scale = 1;
    // Backends keep their own copy (a GPU texture) here, released with the image.
    mutable std::shared_ptr<void> backendData;

    // In design units.
    Size size() const {
        return {static_cast<float>(width) / static_cast<float>(scale),
                static_cast<float>(height) / static_cast<float>(scale)};
    }
};

// The folder of the dense set: every picture drawn again with twice the pixels each way, under the
// same name.
inline constexpr const char* kDenseFolder = "2x/";

// Whether a drawable of `width` x `height` pixels is dense enough for the 2x pictures: at least
// 1.5 times the design size of 1024 x 768, its longer side against the design's width (the game
// is landscape; a device turned for a moment does not change the set).
bool wantsDensePictures(int width, int height);

// Largest side of a picture the engine decodes, in pixels.
inline constexpr int kMaxPictureSide = 8192;

// Decodes a PNG file's bytes into RGBA; returns false (and leaves `out`'s pixels empty) on any
// fault. A picture whose decoded pixels would take more than `maxPixelBytes`, as its header
// declares, is refused before anything is allocated: `*tooLarge` is set and `out` holds only its
// width and height. Compressed data that inflates to more than the declared rows (by at most one
// row: inflating stops there) refuses it too, with `*excess` set.
bool decodePng(const std::uint8_t* data, std::size_t size, Image& out,
               std::size_t maxPixelBytes = static_cast<std::size_t>(-1), bool* tooLarge = nullptr,
               bool* excess = nullptr);
// Encodes RGBA pixels as a PNG file's bytes.
bool encodePng(int width, int height, const std::uint8_t* rgba, std::vector<std::uint8_t>& out);

class ImageCache {
  public:
    static constexpr int kPlaceholderSize = 64;
    // Decoded pixels the cache holds at most unless told otherwise: four times every picture of
    // the game together, and a bound on what broken or hostile files can make it take.
    static constexpr std::size_t kDefaultBudget = std::size_t{256} << 20;
    // Called once per broken file with its name and what is wrong with it.
    using MissingHandler = std::function<void(const std::string& file, const std::string& why)>;

    void setFiles(FileAccess* files) { files_ = files; }
    void setMissingHandler(MissingHandler h) { onMissing_ = std::move(h); }
    // Bytes of decoded pixels the cache may hold; a picture that would go past it is refused.
    void setBudget(std::size_t bytes) { budget_ = bytes; }
    std::size_t budget() const { return budget_; }
    // When set, a picture is read from the dense set (`2x/<name>`) where there is one, and from
    // `<name>` otherwise; either way it keeps the name it was asked for. Pictures already read
    // keep their set until they are dropped.
    void setDense(bool dense) { dense_ = dense; }
    bool dense() const { return dense_; }
    std::shared_ptr<const Image> get(const std::string& file);
    // The file access has taken in files it was fetching: each picture that stood in for one of
    // them is read again into the same Image, so that the sprites showing it show the picture
    // (or, when the file turned out missing after all, the placeholder, reported then). Returns
    // how many pictures changed.
    std::size_t filesArrived();
    // Drops the pictures that nothing but the cache holds any more, and the placeholders of
    // pictures refused for the budget (they are tried again when next asked for).
    void purgeUnused();
    std::size_t size() const { return cache_.size(); }
    // Bytes of decoded pixels held now.
    std::size_t residentBytes() const { return resident_; }

  private:
    struct Entry {
        // Shared with every sprite that shows it; changed in place only when a late file arrives.
        std::shared_ptr<Image> image;
        bool overBudget = false;
        bool dense = false;  // read while the dense set was wanted
    };
    // Reads `file` into `e`'s Image (whatever it held before is replaced) and counts its pixels.
    void load(const std::string& file, Entry& e);
    bool stillArriving(const std::string& file, const Entry& e) const;
    FileAccess* files_ = nullptr;
    MissingHandler onMissing_;
    std::size_t budget_ = kDefaultBudget;
    std::size_t resident_ = 0;
    bool dense_ = false;
    std::map<std::string, Entry, std::less<>> cache_;
};

}  // namespace engine
