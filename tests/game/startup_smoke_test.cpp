#include "game_fixture.h"

TEST_F(GameFixture, LaunchRunsTheLoadingScreenFirst) {
    launch();
    EXPECT_EQ(screenName(), "LoadingScreen");
}
