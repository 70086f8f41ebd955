#include "map/CameraAnimation.h"

#include <gtest/gtest.h>

#include <vector>

TEST(CameraAnimationTest, RunsItsStepOnEachFrameUntilTheStepEnds) {
  CameraAnimation animation;
  std::vector<qint64> seen;
  animation.start([&seen](qint64 now) {
    seen.push_back(now);
    return now < 32;
  });
  EXPECT_TRUE(animation.advance(16));
  EXPECT_FALSE(animation.advance(32));
  EXPECT_FALSE(animation.isRunning());
  EXPECT_FALSE(animation.advance(48));
  EXPECT_EQ(seen, (std::vector<qint64>{16, 32}));
}

TEST(CameraAnimationTest, AStoppedAnimationTakesNoMoreSteps) {
  CameraAnimation animation;
  int steps = 0;
  animation.start([&steps](qint64) { return ++steps > 0; });
  animation.stop();
  EXPECT_FALSE(animation.advance(16));
  EXPECT_EQ(steps, 0);
}

TEST(CameraAnimationTest, AStepThatStartsAnotherAnimationHandsOverToIt) {
  CameraAnimation animation;
  std::vector<qint64> second;
  animation.start([&](qint64) {
    animation.start([&second](qint64 now) {
      second.push_back(now);
      return true;
    });
    return false;
  });
  animation.advance(16);
  EXPECT_TRUE(animation.isRunning());
  EXPECT_TRUE(animation.advance(32));
  EXPECT_EQ(second, (std::vector<qint64>{32}));
}
