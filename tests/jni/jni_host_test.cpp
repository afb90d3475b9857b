// The JNI host bridge against a real Java VM: the game launched on it reaches the host activity's
// static methods through the application's class loader, from the game's thread and from a
// native thread of its own, and survives an activity that lacks a method, throws, or is missing.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "engine/backends/jni/host.h"
#include "java_vm.h"
#include "shell_fixture.h"

namespace {

const engine::Vec2 kPlay{525, 195};
const engine::Vec2 kVideo{60, 708};

}  // namespace

// The game fixture with its host bridge swapped for the JNI one over a chosen fixture folder.
class JniHost : public ShellFixture {
  protected:
    void SetUp() override {
        ShellFixture::SetUp();
        jnitest::takeCalls();
        jnitest::takeVmOutput();
    }
    void TearDown() override {
        ShellFixture::TearDown();  // the engine goes before the bridge it calls
        dropActivity();
        const std::string printed = jnitest::takeVmOutput();
        EXPECT_TRUE(printed.empty()) << "the VM's JNI checks found misuse:\n"
                                     << printed.substr(0, 2000);
    }

    // The activity the bridge reaches: a folder of fixture classes, seen through its own loader.
    void useActivity(const std::string& variant) {
        dropActivity();
        loader = jnitest::loaderFor(variant);
        bridge = std::make_unique<engine::jni::JniHostBridge>(jnitest::env(), loader);
        eng->setHostBridge(bridge.get());
    }
    void dropActivity() {
        if (eng) eng->setHostBridge(nullptr);
        bridge.reset();
        if (loader) jnitest::env()->DeleteGlobalRef(loader);
        loader = nullptr;
    }
    bool exceptionPending() { return jnitest::env()->ExceptionCheck() == JNI_TRUE; }
    void runUntilScreen(const std::string& name, double limit) {
        while (screenName() != name && now() < limit) step();
    }
    // The game started as a host starts it: its entry point, then the engine's launch.
    void startGame() {
        platform.setFrameSize({1024, 768});
        game = launchGame(*eng);
    }
    // The log after the entry point's one start-up line.
    std::vector<std::string> logAfterStartup() const {
        if (log.empty() || log.front().rfind("main: ", 0) != 0) return log;
        return {log.begin() + 1, log.end()};
    }

    jobject loader = nullptr;
    std::unique_ptr<engine::jni::JniHostBridge> bridge;
    std::unique_ptr<GameApp> game;
};

TEST_F(JniHost, TheGamesThreeCallsReachTheActivityOnceEachInTheirOrder) {
    ASSERT_FALSE(jnitest::systemLoaderHas(kHostActivityClass))
        << "the activity must be reachable only through its own loader";
    useActivity("activity");

    setRouterCode(0);
    startGame();
    EXPECT_EQ(jnitest::takeCalls(), "cache_Interstitial") << "the loading screen asks at once";

    runUntil(kInputBackAt + kFrame);
    ASSERT_EQ(screenName(), "MainScreen");
    const double videoAt = now();
    tap(kVideo);
    runUntil(videoAt + 0.8 + kFrame);
    EXPECT_EQ(jnitest::takeCalls(), "ApplovinInterstitial");

    tap(kPlay);
    runUntilScreen("LoadingScreen", now() + 2);
    ASSERT_EQ(screenName(), "LoadingScreen");
    ASSERT_EQ(routerCode(), 9);
    const double shownAt = now();
    runUntil(shownAt + 2.5 - kFrame);
    EXPECT_EQ(jnitest::takeCalls(), "");
    runUntil(shownAt + 2.5 + kFrame);
    EXPECT_EQ(jnitest::takeCalls(), "showInterstitial");

    runUntil(shownAt + 6 + kFrame);
    EXPECT_EQ(screenName(), "LevelScreen");
    EXPECT_EQ(jnitest::takeCalls(), "");
    EXPECT_FALSE(exceptionPending());
    EXPECT_EQ(logAfterStartup(), std::vector<std::string>{});
}

struct FailingCase {
    const char* name;
    const char* variant;
    // What the Java side received by the time the video button's call is made.
    const char* received;
    // One log line per failed call, each containing its text.
    std::vector<std::string> logged;
};
void PrintTo(const FailingCase& c, std::ostream* os) { *os << c.name; }

class FailingActivity : public JniHost, public ::testing::WithParamInterface<FailingCase> {};

TEST_P(FailingActivity, TheGameGoesOnWithNothingPendingAndOneLogLineAFailedCall) {
    const FailingCase c = GetParam();
    useActivity(c.variant);
    setRouterCode(0);
    startGame();
    EXPECT_FALSE(exceptionPending());
    runUntil(kInputBackAt + kFrame);
    EXPECT_EQ(screenName(), "MainScreen");
    const double videoAt = now();
    tap(kVideo);
    runUntil(videoAt + 0.8 + kFrame);
    EXPECT_FALSE(exceptionPending());

    EXPECT_EQ(jnitest::takeCalls(), c.received);
    const std::vector<std::string> lines = logAfterStartup();
    ASSERT_EQ(lines.size(), c.logged.size()) << ::testing::PrintToString(lines);
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_NE(lines[i].find(c.logged[i]), std::string::npos) << lines[i];
    // The screen still answers.
    tap(kPlay);
    runUntilScreen("LoadingScreen", now() + 2);
    EXPECT_EQ(screenName(), "LoadingScreen");
}

INSTANTIATE_TEST_SUITE_P(
    Activities, FailingActivity,
    ::testing::Values(
        FailingCase{"missingMethod",
                    "missing_method",
                    "ApplovinInterstitial",
                    {"AppActivity.cache_Interstitial()V not found"}},
        FailingCase{"throwingMethod",
                    "throwing",
                    "cache_Interstitial,ApplovinInterstitial",
                    {"AppActivity.cache_Interstitial()V threw java.lang.IllegalStateException: "
                     "no advertisement network"}},
        FailingCase{"missingClass",
                    "empty",
                    "",
                    {"AppActivity.cache_Interstitial()V not found",
                     "AppActivity.ApplovinInterstitial()V not found"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A thread that never returns to Java holds its local references until it detaches, and the VM's
// checks complain once it holds more than it asked for (32): calls that left theirs behind would
// be reported after a dozen.
TEST_F(JniHost, RepeatedCallsOfEveryKindLeaveNoLocalReferenceBehind) {
    for (const char* variant : {"activity", "throwing", "missing_method", "empty"}) {
        useActivity(variant);
        for (int i = 0; i < 20; ++i) {
            for (const char* m : kHostMethods)
                eng->host().callStaticVoidMethod(kHostActivityClass, m, kHostMethodSignature);
        }
        EXPECT_FALSE(exceptionPending()) << variant;
    }
    jnitest::takeCalls();
}

struct ThreadCase {
    const char* name;
    // Attached by its own code before it calls, and detached by it after.
    bool attachedByCaller;
};
void PrintTo(const ThreadCase& c, std::ostream* os) { *os << c.name; }

class SecondThread : public JniHost, public ::testing::WithParamInterface<ThreadCase> {};

TEST_P(SecondThread, IsAttachedForItsCallsOnceAndDetachedOnlyWhenTheBridgeAttachedIt) {
    const ThreadCase c = GetParam();
    useActivity("activity");
    JavaVM* vm = jnitest::vm();
    auto state = [vm] {
        JNIEnv* e = nullptr;
        return vm->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_6);
    };
    jint before = JNI_ERR, after = JNI_ERR;
    bool pending = true, aliveInside = false;
    std::thread([&] {
        if (c.attachedByCaller) {
            JNIEnv* e = nullptr;
            ASSERT_EQ(vm->AttachCurrentThread(reinterpret_cast<void**>(&e), nullptr), JNI_OK);
        }
        before = state();
        bridge->callStaticVoidMethod(kHostActivityClass, "showInterstitial", kHostMethodSignature);
        bridge->callStaticVoidMethod(kHostActivityClass, "noSuchMethod", kHostMethodSignature);
        bridge->callStaticVoidMethod(kHostActivityClass, "ApplovinInterstitial",
                                     kHostMethodSignature);
        after = state();
        if (after == JNI_OK) {
            pending = jnitest::env()->ExceptionCheck() == JNI_TRUE;
            aliveInside = jnitest::lastCallerAlive();
        }
        if (c.attachedByCaller) vm->DetachCurrentThread();
    }).join();

    EXPECT_EQ(before, c.attachedByCaller ? JNI_OK : JNI_EDETACHED);
    EXPECT_EQ(after, JNI_OK) << "the thread stays attached between calls and after them";
    EXPECT_FALSE(pending);
    EXPECT_TRUE(aliveInside);
    EXPECT_EQ(jnitest::takeCalls(), "showInterstitial,ApplovinInterstitial");
    EXPECT_FALSE(jnitest::lastCallerAlive()) << "the thread is detached once it has ended";
}

INSTANTIATE_TEST_SUITE_P(Threads, SecondThread,
                         ::testing::Values(ThreadCase{"notAttached", false},
                                           ThreadCase{"attachedByItsCode", true}),
                         [](const auto& info) { return std::string(info.param.name); });
