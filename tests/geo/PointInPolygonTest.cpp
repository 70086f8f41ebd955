#include "geo/PointInPolygon.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Square from latitude 22 to 24 and longitude -98 to -96, open and closed.
const Ring kSquare = {{22, -98}, {24, -98}, {24, -96}, {22, -96}};
const Ring kClosedSquare = {{22, -98}, {24, -98}, {24, -96}, {22, -96}, {22, -98}};
// A "U" opening north: the notch between longitudes -97.5 and -96.5 above latitude 23 is outside.
const Ring kU = {{22, -98}, {24, -98}, {24, -97.5}, {23, -97.5}, {23, -96.5}, {24, -96.5}, {24, -96}, {22, -96}};

struct Case {
  const char* what;
  const Ring* ring;
  GeoPoint point;
  bool inside;
};

TEST(PointInPolygon, EvenOddRayCasting) {
  const Ring empty;
  const Ring one = {{23, -97}};
  const Ring segment = {{22, -98}, {24, -96}};
  const std::vector<Case> cases = {
      {"centre", &kSquare, {23, -97}, true},
      {"centre, closed ring", &kClosedSquare, {23, -97}, true},
      {"east of the square", &kSquare, {23, -95}, false},
      {"west of the square", &kSquare, {23, -99}, false},
      {"north of the square", &kSquare, {25, -97}, false},
      {"on the west edge counts as inside", &kSquare, {23, -98}, true},
      {"on the east edge is not counted", &kSquare, {23, -96}, false},
      {"at the latitude of the south edge", &kSquare, {22, -97}, true},
      {"at the latitude of the north edge", &kSquare, {24, -97}, false},
      {"in the notch of a concave ring", &kU, {23.5, -97}, false},
      {"below the notch", &kU, {22.5, -97}, true},
      {"in an arm of the U", &kU, {23.5, -97.8}, true},
      {"empty ring", &empty, {23, -97}, false},
      {"one vertex, on it", &one, {23, -97}, false},
      {"two vertices, beside the segment", &segment, {23, -97.5}, false},
      {"NaN latitude", &kSquare, {kNaN, -97}, false},
      {"NaN longitude", &kSquare, {23, kNaN}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pointInPolygon(c.point, *c.ring), c.inside) << c.what;
  }
}

TEST(PointInPolygon, ClosingVertexChangesNothing) {
  for (double lat = 21.5; lat <= 24.5; lat += 0.25) {
    for (double lng = -98.5; lng <= -95.5; lng += 0.25) {
      EXPECT_EQ(pointInPolygon({lat, lng}, kSquare), pointInPolygon({lat, lng}, kClosedSquare))
          << lat << "," << lng;
    }
  }
}

TEST(PointInPolygon, CrossingUsesTheEdgeLatitudeDifferencePlusTheFixedTerm) {
  // The closing edge drops 1e-12 degrees from (1e-12, 1) to (0, 0): with the fixed term its
  // crossing at latitude 0.5e-12 lies at longitude 0.25, without it at 0.5.
  const Ring sliver = {{0, 0}, {1, -1}, {1, 1}, {1e-12, 1}};
  EXPECT_TRUE(pointInPolygon({0.5e-12, 0.2}, sliver));
  EXPECT_FALSE(pointInPolygon({0.5e-12, 0.3}, sliver));
}

}  // namespace
