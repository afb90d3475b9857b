#include <gtest/gtest.h>

#include "engine/backends/recording/audio.h"
#include "engine/backends/recording/host.h"
#include "engine/core/application.h"
#include "engine/core/random.h"
#include "engine/core/trace.h"
#include "engine_fixture.h"

using namespace engine;

TEST(Json, NumbersAndStringsAreWrittenTheSameWayEveryTime) {
    struct Case {
        double v;
        const char* text;
    };
    // Three decimals at most, without trailing zeros: 1/3 becomes 0.333, and -0.0001 rounds to 0
    // without keeping its sign.
    for (const Case c : {Case{525, "525"}, Case{0.5, "0.5"}, Case{1.0 / 3, "0.333"},
                         Case{-0.0001, "0"}, Case{1086.0000001, "1086"}, Case{-1200, "-1200"}}) {
        EXPECT_EQ(jsonNumber(c.v), c.text);
    }
    EXPECT_EQ(jsonString("Curtain Open.mp3"), R"("Curtain Open.mp3")");
    // The newline has a short escape, while the control character 1 needs the four-digit form.
    EXPECT_EQ(jsonString("a\"b\\c\n\x01"), R"("a\"b\\c\n\u0001")");
    EXPECT_EQ(JsonValue::array({1024, 768}).text(), "[1024,768]");
}

TEST(Random, UniformIntStaysInItsRangeAndIsSeedable) {
    Random a(42), b(42);
    // Indexed by the drawn value itself, so slot 0 stays unused; the ASSERTs below keep a bad draw
    // from writing outside the array.
    int seen[6] = {};
    for (int i = 0; i < 6000; ++i) {
        const int v = a.uniformInt(1, 5);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 5);
        ++seen[v];
        EXPECT_EQ(v, b.uniformInt(1, 5));
    }
    // 6000 draws over five values average 1200 each, so 1000 leaves room for chance, and the fixed
    // seed makes each run the same.
    for (int v = 1; v <= 5; ++v) EXPECT_GT(seen[v], 1000) << v;
    EXPECT_EQ(a.uniformInt(3, 3), 3);
}

class FacadeTest : public EngineTest {
  protected:
    void SetUp() override {
        // The base creates eng, so it has to run before the devices are attached.
        EngineTest::SetUp();
        eng->setAudioDevice(&audio);
        eng->setHostBridge(&host);
    }
    // The engine is handed the addresses of these two. Derived members are destroyed before base
    // ones, so it matters that TearDown resets eng while they still exist.
    RecordingAudioDevice audio;
    RecordingHostBridge host;
};

TEST_F(FacadeTest, TheMusicVolumeBelongsToTheEngine) {
    eng->audio().setBackgroundMusicVolume(0);
    EXPECT_EQ(eng->audio().backgroundMusicVolume(), 0);
    eng->audio().setBackgroundMusicVolume(7);
    EXPECT_EQ(eng->audio().backgroundMusicVolume(), 1) << "clamped";
    EXPECT_TRUE(trace.has(R"("ev":"music_volume","value":0)"));
}

TEST_F(FacadeTest, SoundsAreTracedAndAMissingFileIsReportedOnce) {
    writeFile("buttons.mp3", "ID3 pretend");
    eng->audio().playEffect("buttons.mp3");
    eng->audio().playEffect("gone.mp3");
    eng->audio().playEffect("gone.mp3");
    eng->audio().playBackgroundMusic("song1lite.mp3", true);
    eng->audio().stopAllEffects();
    // The device is asked for the missing file both times; only the report is limited to once.
    EXPECT_EQ(audio.effects(), (std::vector<std::string>{"buttons.mp3", "gone.mp3", "gone.mp3"}));
    // gone.mp3 gives two effect events but one asset_missing. The second asset_missing belongs to
    // song1lite.mp3, which was never written.
    EXPECT_EQ(trace.names(),
              (std::vector<std::string>{"effect", "effect", "asset_missing", "effect", "music",
                                        "asset_missing", "effects_stop"}));
    EXPECT_TRUE(trace.has(R"("ev":"music","file":"song1lite.mp3","loop":true)"));
}

// A screen's held sounds are freed when it is destroyed, unless the screen after it holds them.
TEST_F(FacadeTest, HeldSoundsGoWithTheirScreenUnlessTheNextOneHoldsThem) {
    for (const char* f : {"a.mp3", "b.mp3", "shared.mp3"}) writeFile(f, "ID3 pretend");
    // The holds are members of the layer, so destroying the scene destroys them and releases the
    // sounds.
    struct Holder : Layer {
        std::vector<Audio::EffectHold> holds;
    };
    auto sceneHolding = [](std::vector<const char*> files) {
        auto scene = Scene::create();
        Holder* h = scene->addChild(std::make_unique<Holder>());
        for (const char* f : files) h->holds.push_back(Engine::current().audio().holdEffect(f));
        return scene;
    };
    stage().runWithScene(sceneHolding({"a.mp3", "shared.mp3"}));
    ticks(1);
    EXPECT_EQ(audio.preloaded(), (std::set<std::string>{"a.mp3", "shared.mp3"}));
    // The new scene is built, and its holds taken, before the old one is let go, so shared.mp3 is
    // held by at least one screen throughout.
    stage().replaceScene(sceneHolding({"shared.mp3", "b.mp3"}), 0.5f);
    // 10 frames are about 0.17 s, inside the 0.5 s fade; the 30 after that bring it to about 0.67
    // s, when the old scene is gone.
    ticks(10);
    EXPECT_EQ(audio.preloaded(), (std::set<std::string>{"a.mp3", "b.mp3", "shared.mp3"}))
        << "the old screen still shows during the fade";
    ticks(30);
    EXPECT_EQ(audio.preloaded(), (std::set<std::string>{"b.mp3", "shared.mp3"}));
}

TEST_F(FacadeTest, AHostMethodThatIsMissingIsSkippedWithOneLogLine) {
    host.addMethod("a/B", "known", "()V");
    eng->host().callStaticVoidMethod("a/B", "known", "()V");
    eng->host().callStaticVoidMethod("a/B", "unknown", "()V");
    // The bridge is asked for both methods, and the engine goes on after the one that is not
    // found.
    EXPECT_EQ(host.methodsCalled(), (std::vector<std::string>{"known", "unknown"}));
    EXPECT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("unknown"), std::string::npos);
    EXPECT_TRUE(trace.has(R"("ev":"host","method":"unknown","found":false)"));
}

// A child holding the store button down: the first request opens the page, then nothing for 3 s
// of the platform's clock, then the next request does.
TEST_F(FacadeTest, AnAddressIsHandedOverAtMostOncePerThreeSeconds) {
    struct Ask {
        double at;
        bool opened;
    };
    // The wait counts from the last opened request, not the last attempt: 12.999 is refused, yet
    // 13 opens, exactly 3 s after 10. The three that open are 10, 13 and 20.
    const Ask asks[] = {{10, true}, {10, false},   {11.5, false}, {12.999, false},
                        {13, true}, {13.1, false}, {20, true},    {22, false}};
    for (const Ask& a : asks) {
        // Only the platform's clock moves here; no frame is stepped, so the limit cannot depend on
        // frames.
        platform.setNow(a.at);
        EXPECT_EQ(eng->openURL("https://example.org/store"), a.opened) << a.at;
    }
    EXPECT_EQ(platform.urls().size(), 3u);
    EXPECT_EQ(trace.names(), (std::vector<std::string>{"url", "url", "url"}))
        << "a request held back is not traced";
}
