// The game's calls into its host activity: three static void methods of one class, for the
// advertisements. A method the host lacks is skipped.
#pragma once

inline constexpr const char* kHostActivityClass = "com/quillmoor/HarborTunes/TinyStage/AppActivity";
inline constexpr const char* kHostMethodSignature = "()V";
inline constexpr const char* kHostMethods[] = {"cache_Interstitial", "showInterstitial",
                                               "ApplovinInterstitial"};

// Calls kHostActivityClass.method()V through the engine's host bridge.
void callHostMethod(const char* method);
// Opens the maker's store page (the address is a setting).
void openStorePage();
