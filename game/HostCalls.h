// The game's calls into its host activity: three static void methods of one class, for the
// advertisements. A method the host lacks is skipped.
#pragma once

#include <string_view>

inline constexpr const char* kHostActivityClass = "com/quillmoor/HarborTunes/TinyStage/AppActivity";
inline constexpr const char* kHostMethodSignature = "()V";
inline constexpr const char* kHostMethods[] = {"cache_Interstitial", "showInterstitial",
                                               "ApplovinInterstitial"};

// Registers the game's host methods with a host's bridge (each platform's bridge has addMethod):
// every host and test registers them through this, so the list is said in one place. Without
// video the video's method is left out: the game's call then finds no one to answer it.
template <class Bridge>
void addHostMethods(Bridge& bridge, bool withVideo = true) {
    for (const char* m : kHostMethods) {
        if (!withVideo && std::string_view(m) == "ApplovinInterstitial") continue;
        bridge.addMethod(kHostActivityClass, m, kHostMethodSignature);
    }
}

// Calls kHostActivityClass.method()V through the engine's host bridge.
void callHostMethod(const char* method);
// Opens the maker's store page (the address is a setting).
void openStorePage();
