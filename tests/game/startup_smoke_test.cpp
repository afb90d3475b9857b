// The game starts at all: the smallest check, on the plain game fixture.
#include "game_fixture.h"

namespace {

class StartUpSmoke : public GameFixture {};

TEST_F(StartUpSmoke, LaunchRunsTheLoadingScreenFirst) {
    launch();
    EXPECT_EQ(screenName(), "LoadingScreen");
}

}  // namespace
