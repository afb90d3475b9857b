package com.quillmoor.HarborTunes.TinyStage;

import tinystage.jnitest.Recorder;

/** The host activity as the game expects it: the three advertisement calls. */
public final class AppActivity {
    public static void cache_Interstitial() {
        Recorder.record("cache_Interstitial");
    }

    public static void showInterstitial() {
        Recorder.record("showInterstitial");
    }

    public static void ApplovinInterstitial() {
        Recorder.record("ApplovinInterstitial");
    }
}
