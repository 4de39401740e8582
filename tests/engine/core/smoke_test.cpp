/*
 * Steps a fresh engine by one 0.016 s frame and expects a frame count of 1.
 */
#include <gtest/gtest.h>
#include "engine/core/engine.hpp"
TEST(EngineSmoke, RunsFrames) { eng::Engine e; e.frame(0.016); EXPECT_EQ(e.time().frameCount, 1); }
