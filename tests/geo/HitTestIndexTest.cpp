#include "geo/HitTestIndex.h"
#include "geo/PointInPolygon.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <random>
#include <vector>

namespace {

using Groups = std::vector<std::shared_ptr<const HitTestIndex::Group>>;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

std::shared_ptr<const HitTestIndex::Group> group(HitTestIndex::Group rings) {
  return std::make_shared<const HitTestIndex::Group>(std::move(rings));
}

// What the index must answer: every ring of every group, in order, with the plain test.
std::optional<std::size_t> plainScan(const Groups& groups, GeoPoint p) {
  for (std::size_t g = 0; g < groups.size(); ++g) {
    for (const Ring& ring : *groups[g]) {
      if (pointInPolygon(p, ring)) return g;
    }
  }
  return std::nullopt;
}

// Square from latitude 22 to 24 and longitude -98 to -96, and one around it.
const Ring kSquare = {{22, -98}, {24, -98}, {24, -96}, {22, -96}};
const Ring kClosedSquare = {{22, -98}, {24, -98}, {24, -96}, {22, -96}, {22, -98}};
const Ring kAround = {{21, -99}, {25, -99}, {25, -95}, {21, -95}, {21, -99}};

struct Case {
  const char* what;
  GeoPoint point;
  std::optional<std::size_t> group;
};

void expectCases(const Groups& groups, const std::vector<Case>& cases) {
  const HitTestIndex index(groups);
  for (const Case& c : cases) {
    EXPECT_EQ(index.firstGroupContaining(c.point), c.group) << c.what;
    EXPECT_EQ(index.firstGroupContaining(c.point), plainScan(groups, c.point)) << c.what;
  }
}

TEST(HitTestIndex, APointInsideRingsOfTwoGroupsCountsForTheFirst) {
  expectCases({group({kSquare}), group({kAround})}, {
      {"inside both", {23, -97}, 0},
      {"inside the outer one only", {24.5, -97}, 1},
      {"outside both", {26, -97}, std::nullopt},
  });
  expectCases({group({kAround}), group({kSquare})}, {
      {"inside both, outer group first", {23, -97}, 0},
  });
  // Later rings of a group are still reached when an earlier one misses.
  expectCases({group({{{0, 0}, {1, 0}, {1, 1}}, kSquare}), group({kAround})}, {
      {"inside the second ring of the first group", {23, -97}, 0},
  });
}

TEST(HitTestIndex, PointsOnEdgesAndVerticesFollowThePlainTest) {
  expectCases({group({kSquare}), group({kClosedSquare})}, {
      {"on the west edge counts as inside", {23, -98}, 0},
      {"on the east edge is not counted", {23, -96}, std::nullopt},
      {"on the south edge counts as inside", {22, -97}, 0},
      {"on the north edge is not counted", {24, -97}, std::nullopt},
      {"south-west vertex", {22, -98}, 0},
      {"north-west vertex", {24, -98}, std::nullopt},
      {"south-east vertex", {22, -96}, std::nullopt},
      {"north-east vertex", {24, -96}, std::nullopt},
  });
}

TEST(HitTestIndex, DegenerateRingsContainNothing) {
  const Groups groups = {
      group({}),
      group({Ring{}}),
      group({{{23, -97}}}),
      group({{{22, -98}, {24, -96}}}),
      group({{{22, -98}, {23, -97}, {24, -96}}}),               // zero area, on a line
      group({{{23, -98}, {23, -97}, {23, -96}, {23, -98}}}),    // zero area, one latitude
      group({{{23, -97}, {23, -97}, {23, -97}}}),               // one point, repeated
      group({kClosedSquare}),
  };
  expectCases(groups, {
      {"on the single vertex", {23, -97}, 7},
      {"beside the segment", {23, -97.5}, 7},
      {"on the segment's end", {22, -98}, 7},
      {"outside everything", {30, -97}, std::nullopt},
  });
}

TEST(HitTestIndex, NonNumbersAreNeverInside) {
  expectCases({group({kSquare})}, {
      {"NaN latitude", {kNaN, -97}, std::nullopt},
      {"NaN longitude", {23, kNaN}, std::nullopt},
      {"both NaN", {kNaN, kNaN}, std::nullopt},
      {"infinite latitude", {kInf, -97}, std::nullopt},
      {"infinitely far west", {23, -kInf}, std::nullopt},
      {"infinitely far east", {23, kInf}, std::nullopt},
  });
}

TEST(HitTestIndex, RingsWithOddCoordinatesGiveThePlainAnswers) {
  const Groups groups = {
      group({{{22, -98}, {kNaN, -97}, {24, -96}, {22, -96}}}),
      group({{{22, -98}, {24, -98}, {24, kInf}, {22, -96}}}),
      group({{{22, -98}, {24, -98}, {1e300, -96}, {22, -96}}}),
      group({{{-kInf, -98}, {24, -98}, {24, -96}}}),
  };
  const HitTestIndex index(groups);
  for (double lat : {21.0, 22.0, 22.5, 23.0, 24.0, 30.0, -kInf, kInf}) {
    for (double lng : {-99.0, -98.0, -97.0, -96.0, -95.0, 1e10, -kInf, kInf}) {
      EXPECT_EQ(index.firstGroupContaining({lat, lng}), plainScan(groups, {lat, lng}))
          << lat << "," << lng;
    }
  }
}

TEST(HitTestIndex, CrossingsThatTheFixedTermMovesBeyondTheEdgeAreKept) {
  // The closing edge drops 1e-12 from (1e-12, 1) to (0, 0): its crossing at latitude 0.5e-12 lies
  // at longitude 0.25. The second ring's closing edge rises by 0.5e-12, so the fixed term flips the
  // divisor's sign and puts its crossings as far as longitude -3, west of every vertex.
  const Groups groups = {
      group({{{0, 0}, {1, -1}, {1, 1}, {1e-12, 1}}}),
      group({{{10, 0}, {11, -1}, {11, 1}, {10 - 0.5e-12, 3}}}),
  };
  const HitTestIndex index(groups);
  EXPECT_EQ(index.firstGroupContaining({0.5e-12, 0.2}), 0u);
  EXPECT_EQ(index.firstGroupContaining({0.5e-12, 0.3}), std::nullopt);
  EXPECT_EQ(index.firstGroupContaining({10 - 0.5e-12, -2.5}), 1u);
  for (double lng : {-3.5, -2.9, -2.5, -1.5, -1.0, -0.5, 0.0, 0.5, 0.99, 1.0, 1.5}) {
    for (double lat : {10 - 0.5e-12, 10 - 0.25e-12, 10.0, 10.5}) {
      EXPECT_EQ(index.firstGroupContaining({lat, lng}), plainScan(groups, {lat, lng}))
          << lat << "," << lng;
    }
  }
}

TEST(HitTestIndex, EdgesSpanningManySlabsGiveThePlainAnswers) {
  // A comb: every edge runs the full height of the ring, so each one lies in every slab.
  Ring comb;
  for (int i = 0; i < 400; ++i) comb.push_back({i % 2 == 0 ? 0.0 : 1.0, i * 0.01});
  comb.push_back({2.0, 4.0});
  comb.push_back({2.0, -0.01});
  const Groups groups = {group({comb})};
  const HitTestIndex index(groups);
  for (double lat = -0.05; lat <= 2.05; lat += 0.0625) {
    for (double lng = -0.05; lng <= 4.05; lng += 0.00731) {
      EXPECT_EQ(index.firstGroupContaining({lat, lng}), plainScan(groups, {lat, lng}))
          << lat << "," << lng;
    }
  }
}

TEST(HitTestIndex, RandomRingsGiveThePlainAnswers) {
  // Vertices on a coarse lattice, so that many probes fall exactly on vertices, on edges and on
  // horizontal edges; some latitudes are nudged by fractions of 1e-12 to reach the fixed term.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> lattice(-6, 6);
  std::uniform_int_distribution<int> vertexCount(0, 12);
  std::uniform_int_distribution<int> ringCount(0, 3);
  std::uniform_int_distribution<int> nudge(-15, 15);
  for (int trial = 0; trial < 300; ++trial) {
    Groups groups;
    std::vector<GeoPoint> probes;
    for (int g = 0; g < 3; ++g) {
      HitTestIndex::Group rings(static_cast<std::size_t>(ringCount(random)));
      for (Ring& ring : rings) {
        const int n = vertexCount(random);
        for (int i = 0; i < n; ++i) {
          GeoPoint p{lattice(random) * 0.5, lattice(random) * 0.5};
          if (trial % 3 == 0) p.latitude += nudge(random) * 1e-13;
          ring.push_back(p);
          probes.push_back(p);
        }
        if (n > 0 && trial % 2 == 0) ring.push_back(ring.front());
      }
      groups.push_back(group(std::move(rings)));
    }
    for (int lat = -14; lat <= 14; ++lat) {
      for (int lng = -14; lng <= 14; ++lng) probes.push_back({lat * 0.25, lng * 0.25});
    }
    const HitTestIndex index(groups);
    for (const GeoPoint& p : probes) {
      ASSERT_EQ(index.firstGroupContaining(p), plainScan(groups, p))
          << "trial " << trial << " at " << p.latitude << "," << p.longitude;
    }
  }
}

TEST(HitTestIndex, EmptyIndexFindsNothing) {
  EXPECT_EQ(HitTestIndex().firstGroupContaining({23, -97}), std::nullopt);
  EXPECT_EQ(HitTestIndex(Groups{}).firstGroupContaining({23, -97}), std::nullopt);
}

TEST(HitTestIndex, CopiesKeepTheRingsAlive) {
  std::optional<HitTestIndex> copy;
  {
    const HitTestIndex index(Groups{group({kSquare})});
    copy = index;
  }
  EXPECT_EQ(copy->firstGroupContaining({23, -97}), 0u);
}

}  // namespace
