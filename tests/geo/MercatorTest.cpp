#include "geo/Mercator.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Mercator, ProjectsTheOriginToTheMiddleOfTheWorld) {
  struct Case { double zoom; double expected; };
  for (const Case c : {Case{0, 128}, Case{1, 256}, Case{3, 1024}}) {
    const WorldPoint p = mercatorProject({0, 0}, c.zoom);
    EXPECT_DOUBLE_EQ(p.x, c.expected) << "zoom " << c.zoom;
    EXPECT_NEAR(p.y, c.expected, 1e-9) << "zoom " << c.zoom;
  }
}
