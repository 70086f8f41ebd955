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

TEST(Mercator, LongitudeLimitsMapToTheEdgesOfTheWorldSquare) {
  for (const double zoom : {0.0, 0.5, 3.0, 7.25}) {
    const double s = 256.0 * std::exp2(zoom);
    EXPECT_DOUBLE_EQ(mercatorProject({0, -180}, zoom).x, 0.0) << "zoom " << zoom;
    EXPECT_DOUBLE_EQ(mercatorProject({0, 180}, zoom).x, s) << "zoom " << zoom;
  }
  EXPECT_DOUBLE_EQ(mercatorScale(0.5), 256.0 * std::sqrt(2.0));
}

TEST(Mercator, UnprojectsCornersAndPointsBeyondTheSquare) {
  struct Case { WorldPoint pixel; double latitude; double longitude; };
  const double limit = std::atan(std::sinh(M_PI)) * 180.0 / M_PI;
  for (const Case c : {Case{{128, 128}, 0, 0}, Case{{0, 0}, limit, -180}, Case{{256, 256}, -limit, 180},
                       Case{{512, 0}, limit, 540}}) {
    const GeoPoint p = mercatorUnproject(c.pixel, 0);
    EXPECT_NEAR(p.latitude, c.latitude, 1e-12) << c.pixel.x << "," << c.pixel.y;
    EXPECT_DOUBLE_EQ(p.longitude, c.longitude) << c.pixel.x << "," << c.pixel.y;
  }
  EXPECT_NEAR(kMercatorMaxLatitude, limit, 1e-12);
  // Beyond the square the latitude tends to the poles instead of being clamped.
  EXPECT_GT(mercatorUnproject({128, -512}, 0).latitude, 89.99);
  EXPECT_LT(mercatorUnproject({128, 768}, 0).latitude, -89.99);
}

TEST(Mercator, RoundTripsAtWholeAndFractionalZooms) {
  for (const double zoom : {0.0, 1.0, 6.3, 12.0, 17.77}) {
    for (const GeoPoint point : {GeoPoint{23.7369, -99.1411}, GeoPoint{-85, 179.9}, GeoPoint{85, -179.9},
                                 GeoPoint{0, 0}}) {
      const GeoPoint back = mercatorUnproject(mercatorProject(point, zoom), zoom);
      EXPECT_NEAR(back.latitude, point.latitude, 1e-9) << "zoom " << zoom;
      EXPECT_NEAR(back.longitude, point.longitude, 1e-9) << "zoom " << zoom;
    }
  }
}

TEST(Mercator, LatitudesBeyondTheLimitAreNotClamped) {
  EXPECT_LT(mercatorProject({89, 0}, 0).y, 0.0);
  EXPECT_GT(mercatorProject({-89, 0}, 0).y, 256.0);
}
