#include "geo/ArcTopology.h"
#include "geo/PointInPolygon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using Rings = std::vector<Ring>;

// Squares one degree wide, the first two sharing the edge along longitude 1.
const Ring kWest = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
const Ring kEast = {{0, 1}, {0, 2}, {1, 2}, {1, 1}};

std::vector<GeoPoint> along(const ArcTopology& topology, ArcTopology::Use use) {
  std::vector<GeoPoint> points = topology.points(topology.arcs()[use.arc]);
  if (use.reversed) std::reverse(points.begin(), points.end());
  return points;
}

// The vertices of a chain of arcs, each junction once.
std::vector<GeoPoint> joined(const ArcTopology& topology, const std::vector<ArcTopology::Use>& uses) {
  std::vector<GeoPoint> out;
  for (const ArcTopology::Use& use : uses) {
    const std::vector<GeoPoint> points = along(topology, use);
    if (!out.empty()) {
      EXPECT_EQ(out.back(), points.front()) << "arcs follow on";
      out.pop_back();
    }
    out.insert(out.end(), points.begin(), points.end());
  }
  if (!out.empty()) {
    EXPECT_EQ(out.back(), out.front()) << "the chain closes";
    out.pop_back();
  }
  return out;
}

bool evenOddInside(GeoPoint point, const std::vector<GeoPoint>& loop) {
  bool inside = false;
  for (size_t i = 0; i < loop.size(); ++i) {
    if (edgeFlipsInside(point, loop[i], loop[(i + 1) % loop.size()])) inside = !inside;
  }
  return inside;
}

struct Case {
  std::string what;
  Rings rings;
  size_t arcs;
  size_t sharedArcs;  // used by more than one ring
  size_t outlineLoops;
};

TEST(ArcTopology, RingsAreTheirArcsAndTheOutlineCoversWhatTheyCover) {
  const auto closed = [](Ring ring) {
    ring.push_back(ring.front());
    return ring;
  };
  const std::vector<Case> cases = {
      {"one ring", {kWest}, 1, 0, 1},
      {"one ring, closed", {closed(kWest)}, 1, 0, 1},
      {"two neighbours share one arc", {kWest, kEast}, 3, 1, 1},
      {"neighbours wound alike share it too", {kWest, Ring(kEast.rbegin(), kEast.rend())}, 3, 1, 1},
      {"closed and open rings match", {closed(kWest), kEast}, 3, 1, 1},
      {"three in a row", {kWest, kEast, {{0, 2}, {0, 3}, {1, 3}, {1, 2}}}, 6, 2, 1},
      {"a ring and its enclave: one arc, no outline", {kWest, Ring(kWest.rbegin(), kWest.rend())}, 1, 1, 0},
      {"an enclave starting elsewhere", {kWest, {{1, 1}, {0, 1}, {0, 0}, {1, 0}}}, 1, 1, 0},
      {"two islands", {kWest, {{5, 5}, {5, 6}, {6, 6}}}, 2, 0, 2},
      {"touching at one corner", {kWest, {{1, 1}, {1, 2}, {2, 2}, {2, 1}}}, 2, 0, 2},
      {"a ring round three", {{{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 3}, {1, 0}}, {{0, 0}, {0, 1}, {-1, 1}}, {{0, 2}, {0, 3}, {-1, 3}}}, 6, 2, 1},
      // Not clean: each still comes out exactly, and the outline still covers what the rings do.
      {"a common border with an extra vertex on one side", {kWest, {{0, 1}, {0, 2}, {1, 2}, {1, 1}, {0.5, 1}}}, 4, 0, 2},
      {"a common border with different vertices", {{{0, 0}, {0, 1}, {0.4, 1.01}, {1, 1}, {1, 0}}, {{0, 1}, {0, 2}, {1, 2}, {1, 1}, {0.6, 0.99}}}, 4, 0, 2},
      {"overlapping rings", {kWest, {{0.5, 0.5}, {0.5, 1.5}, {1.5, 1.5}, {1.5, 0.5}}}, 2, 0, 2},
      {"a ring through one vertex twice", {{{0, 0}, {0, 1}, {1, 1}, {1, 2}, {2, 2}, {2, 1}, {1, 1}, {1, 0}}}, 2, 0, 2},
      {"a vertex repeated in a row", {{{0, 0}, {0, 1}, {0, 1}, {1, 1}, {1, 0}}, kEast}, 4, 1, 1},
      {"a spike out and back", {{{0, 0}, {0, 1}, {0, 2}, {0, 1}, {1, 1}, {1, 0}}}, 2, 1, 1},
      {"a spike along a neighbour's border", {{{0, 0}, {0, 1}, {0, 2}, {0, 1}, {1, 1}, {1, 0}}, {{0, 1}, {0, 2}, {1, 2}, {1, 1}}}, 4, 1, 2},
      {"the same ring twice in the same direction", {kWest, kWest}, 1, 1, 0},
      {"the same border three times", {kWest, kEast, {{0, 1}, {1, 1}, {1, 0.5}}}, 4, 1, 2},
      {"minus zero is zero", {{{-0.0, 0}, {0, 1}, {1, 1}, {1, -0.0}}, {{0, -1}, {0, -0.0}, {1, 0}, {1, -1}}}, 3, 1, 1},
      {"no vertices", {{}, kWest}, 1, 0, 1},
      {"one vertex", {{{3, 3}}}, 1, 0, 0},
      {"two vertices", {{{3, 3}, {4, 4}}}, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<const Ring*> pointers;
    for (const Ring& ring : c.rings) pointers.push_back(&ring);
    const ArcTopology topology(pointers);

    for (size_t r = 0; r < c.rings.size(); ++r) {
      SCOPED_TRACE("ring " + std::to_string(r));
      const Ring& ring = c.rings[r];
      const size_t n = ArcTopology::cornerCount(ring);
      const ArcTopology::RingArcs& arcs = topology.ringArcs(r);
      std::vector<GeoPoint> expected;
      for (size_t i = 0; i < n; ++i) expected.push_back(ring[(arcs.start + i) % n]);
      EXPECT_EQ(joined(topology, arcs.uses), expected);
    }
    EXPECT_EQ(topology.arcs().size(), c.arcs);
    EXPECT_EQ(size_t(std::count_if(topology.useCounts().begin(), topology.useCounts().end(),
                                   [](int uses) { return uses > 1; })),
              c.sharedArcs);
    ASSERT_EQ(topology.outline().size(), c.outlineLoops);

    std::vector<std::vector<GeoPoint>> loops;
    for (const auto& loop : topology.outline()) loops.push_back(joined(topology, loop));
    for (double lat = -1.93; lat < 6.5; lat += 0.11) {
      for (double lng = -1.97; lng < 6.5; lng += 0.13) {
        bool rings = false, outline = false;
        for (const Ring& ring : c.rings) rings ^= evenOddInside({lat, lng}, Ring(ring.begin(), ring.begin() + std::ptrdiff_t(ArcTopology::cornerCount(ring))));
        for (const auto& loop : loops) outline ^= evenOddInside({lat, lng}, loop);
        ASSERT_EQ(outline, rings) << lat << ", " << lng;
      }
    }
  }
}

TEST(ArcTopology, SharedArcsAreStoredOnceAndUsedFromBothSides) {
  const Rings rings = {kWest, kEast};
  const ArcTopology topology({&rings[0], &rings[1]});
  const auto& west = topology.ringArcs(0).uses;
  const auto& east = topology.ringArcs(1).uses;
  size_t shared = SIZE_MAX;
  for (const auto& w : west) {
    for (const auto& e : east) {
      if (w.arc == e.arc) {
        shared = w.arc;
        EXPECT_NE(w.reversed, e.reversed) << "both wound the same way, so they run it opposite ways";
      }
    }
  }
  ASSERT_NE(shared, SIZE_MAX);
  std::vector<GeoPoint> border = topology.points(topology.arcs()[shared]);
  std::sort(border.begin(), border.end(), [](GeoPoint a, GeoPoint b) { return a.latitude < b.latitude; });
  EXPECT_EQ(border, (std::vector<GeoPoint>{{0, 1}, {1, 1}}));
  EXPECT_EQ(topology.useCounts()[shared], 2);
  ASSERT_EQ(topology.outline().size(), 1u);
  EXPECT_EQ(joined(topology, topology.outline()[0]).size(), 6u);
}

TEST(ArcTopology, CoordinatesThatAreNotNumbersMatchOnlyThemselves) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  const Rings rings = {{{kNaN, 0}, {0, 1}, {1, 1}}, {{0, 1}, {kNaN, 0}, {1, 2}}};
  const ArcTopology topology({&rings[0], &rings[1]});
  for (size_t r = 0; r < rings.size(); ++r) {
    size_t vertices = 0;
    for (const auto& use : topology.ringArcs(r).uses) vertices += topology.arcs()[use.arc].count - 1;
    EXPECT_EQ(vertices, 3u);
  }
}

}  // namespace
