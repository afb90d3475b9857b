/*
 * Checks which host calls the desktop bridge accepts and which strings count as web addresses.
 * Both tests set what must be accepted against near misses that must be refused.
 */
#include <gtest/gtest.h>

#include "engine/backends/sdl/host.h"
#include "engine/backends/sdl/platform.h"
#include "game/HostCalls.h"

TEST(DesktopHost, AnswersTheGamesThreeHostMethodsAndNothingElse) {
    engine::sdl::SdlHostBridge host;
    // Registered first, as the calls below are answered from these entries; they spell the
    // signature out as "()V", which pins the constant's value too.
    for (const char* m : kHostMethods) host.addMethod(kHostActivityClass, m, kHostMethodSignature);
    for (const char* m : kHostMethods) {
        EXPECT_TRUE(host.callStaticVoidMethod(kHostActivityClass, m, "()V")) << m;
    }
    struct Case {
        const char* classPath;
        const char* method;
        const char* signature;
    };
    // Each row spoils one part of a call: name, signature, class path, then an empty name.
    for (const Case c : {Case{kHostActivityClass, "showRewardedVideo", "()V"},
                         Case{kHostActivityClass, "showInterstitial", "(I)V"},
                         Case{"com/other/AppActivity", "showInterstitial", "()V"},
                         Case{kHostActivityClass, "", "()V"}}) {
        EXPECT_FALSE(host.callStaticVoidMethod(c.classPath, c.method, c.signature))
            << c.method << c.signature;
    }
}

TEST(DesktopHost, OpensOnlyWebAddresses) {
    using engine::sdl::isWebAddress;
    // The scheme may be in capitals.
    for (const char* url : {"https://play.google.com/store/apps/developer?id=Brightnook",
                            "http://example.org", "HTTPS://EXAMPLE.ORG/x#top"}) {
        EXPECT_TRUE(isWebAddress(url)) << url;
    }
    // Refused: other schemes or none, an empty host, spaces or line breaks, and anything ahead of
    // the scheme.
    for (const char* url :
         {"", "example.org", "ftp://example.org", "file:///etc/passwd", "javascript:alert(1)",
          "https://", "https:///path", "http://a b", "https://x\n; rm -rf ~", "-https://x",
          " https://example.org", "mailto:someone@example.org"}) {
        EXPECT_FALSE(isWebAddress(url)) << url;
    }
}
