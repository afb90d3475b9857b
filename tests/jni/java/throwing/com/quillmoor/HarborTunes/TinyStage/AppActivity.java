package com.quillmoor.HarborTunes.TinyStage;

import tinystage.jnitest.Recorder;

/** A host activity whose cache_Interstitial fails after it is called. */
public final class AppActivity {
    public static void cache_Interstitial() {
        Recorder.record("cache_Interstitial");
        throw new IllegalStateException("no advertisement network");
    }

    public static void showInterstitial() {
        Recorder.record("showInterstitial");
    }

    public static void ApplovinInterstitial() {
        Recorder.record("ApplovinInterstitial");
    }
}
