package com.quillmoor.HarborTunes.TinyStage;

import tinystage.jnitest.Recorder;

/** A host activity without cache_Interstitial. */
public final class AppActivity {
    public static void showInterstitial() {
        Recorder.record("showInterstitial");
    }

    public static void ApplovinInterstitial() {
        Recorder.record("ApplovinInterstitial");
    }
}
