// The game's calls into its host activity: three static void methods of one class, for the
// advertisements. A method the host lacks is skipped.
#pragma once

inline constexpr const char* kHostActivityClass = "com/quillmoor/HarborTunes/TinyStage/AppActivity";
inline constexpr const char* kHostMethodSignature = "()V";
// The video advertisement's method, which a host leaves out when its settings turn video off.
inline constexpr const char* kVideoHostMethod = "ApplovinInterstitial";
inline constexpr const char* kHostMethods[] = {"cache_Interstitial", "showInterstitial",
                                               kVideoHostMethod};

// Registers the game's host methods with a host's bridge (each platform's bridge has addMethod),
// leaving out each method for which keep(method) is false (a host whose settings turn a feature
// off): every host and test registers them through this, so the list is said in one place.
template <class Bridge, class Keep>
void addHostMethods(Bridge& bridge, Keep keep) {
    for (const char* m : kHostMethods)
        if (keep(m)) bridge.addMethod(kHostActivityClass, m, kHostMethodSignature);
}
template <class Bridge>
void addHostMethods(Bridge& bridge) {
    addHostMethods(bridge, [](const char*) { return true; });
}

// Calls kHostActivityClass.method()V through the engine's host bridge.
void callHostMethod(const char* method);
// Opens the maker's store page (the address is a setting).
void openStorePage();
