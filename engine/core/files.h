// The one door through which the engine reads its assets (pictures, particle descriptions,
// sounds): by name in the asset store, never by path, since inside an Android package or a
// browser's file store there is no path to open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

using Bytes = std::vector<std::uint8_t>;

class FileAccess {
  public:
    virtual ~FileAccess() = default;
    // Reads the whole asset `name` into `out`. Fails, with `out` empty and the reason in `why`,
    // when the name is not an asset name, the asset is missing or not a plain file, or it holds
    // more than `maxBytes` (known before anything is read).
    virtual bool read(const std::string& name, std::size_t maxBytes, Bytes& out,
                      std::string& why) = 0;
    // Whether the store holds `name` as a plain file, without reading it (a store that cannot
    // tell otherwise reads it: override where that is dear).
    virtual bool exists(const std::string& name);
    // The name under which the store reads `name`: itself, except in a store that looks in more
    // than one place (a language's folder before the English file), where it is the file that
    // `read` takes. Traces name a sound by it.
    virtual std::string located(const std::string& name) { return name; }
    // Whether `name` is not in the store yet but on its way (a browser still downloading it): a
    // read that fails now is no verdict on the file, and a cache that keeps failures keeps this
    // one only until the store's owner says files arrived (ImageCache::filesArrived,
    // SdlAudioDevice::filesArrived). A store that has every file it will ever have says false.
    virtual bool arriving(const std::string& /*name*/) { return false; }
};

// A name that stays inside the asset store: relative, with no empty, "." or ".." part, no
// backslash and no control character.
bool isAssetName(std::string_view name);

// Largest file the engine reads of each kind: far above every real asset, and a bound on what a
// broken or hostile file can make the game read.
inline constexpr std::size_t kMaxPictureFileBytes = 16u << 20;
inline constexpr std::size_t kMaxParticleFileBytes = 1u << 20;
inline constexpr std::size_t kMaxSoundFileBytes = 32u << 20;

}  // namespace engine
