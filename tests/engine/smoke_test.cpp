/*
 * Checks that a newly built engine becomes the current one.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"

TEST(Smoke, EngineBuilds) {
    engine::Engine e;
    EXPECT_EQ(&engine::Engine::current(), &e);
}
