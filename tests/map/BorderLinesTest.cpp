#include "map/BorderLines.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using Rings = std::vector<std::vector<std::shared_ptr<const ProjectedRing>>>;

std::shared_ptr<const ProjectedRing> projected(Ring ring) {
  auto made = std::make_shared<ProjectedRing>(std::make_shared<const Ring>(std::move(ring)));
  made->project();
  return made;
}

// Segments drawn, by the polygons they border.
std::map<std::vector<size_t>, size_t> segmentsByOwners(const BorderLines& lines) {
  std::map<std::vector<size_t>, size_t> segments;
  for (const BorderLines::Line& line : lines.lines()) segments[line.owners] += line.points.ring().size() - 1;
  return segments;
}

bool hasEdge(const ProjectedRing& ring, GeoPoint p, GeoPoint q) {
  const Ring& w = ring.ring();
  for (size_t k = 0; k + 1 < w.size(); ++k) {
    if ((w[k] == p && w[k + 1] == q) || (w[k] == q && w[k + 1] == p)) return true;
  }
  return false;
}

}  // namespace

TEST(BorderLines, EachEdgeIsDrawnOnceByThePolygonsAlongIt) {
  const auto west = projected({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}});
  const auto east = projected({{0, 1}, {1, 1}, {1, 2}, {0, 2}, {0, 1}});
  const auto eastUnclosed = projected({{0, 1}, {1, 1}, {1, 2}, {0, 2}});
  // East again, with a vertex halfway along the western edge: no edge in common any more.
  const auto eastSplit = projected({{0, 1}, {0.5, 1}, {1, 1}, {1, 2}, {0, 2}, {0, 1}});
  const auto island = projected({{5, 5}, {6, 5}, {6, 6}, {5, 5}});
  struct Case {
    const char* name;
    Rings rings;
    std::map<std::vector<size_t>, size_t> expected;
  };
  for (const Case& c : {
           Case{"side by side", {{west}, {east}}, {{{0}, 3}, {{1}, 3}, {{0, 1}, 1}}},
           Case{"side by side, one ring without its closing point", {{west}, {eastUnclosed}},
                {{{0}, 3}, {{1}, 3}, {{0, 1}, 1}}},
           Case{"vertices differ along the border", {{west}, {eastSplit}}, {{{0}, 4}, {{1}, 5}}},
           Case{"the same ring in two polygons", {{west}, {west}}, {{{0, 1}, 4}}},
           Case{"a polygon of two rings", {{west, island}, {east}}, {{{0}, 6}, {{1}, 3}, {{0, 1}, 1}}},
           Case{"an empty ring", {{projected({})}, {east}}, {{{1}, 4}}},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(segmentsByOwners(BorderLines(c.rings)), c.expected);
  }
}

TEST(BorderLines, LinesFollowTheRingsEdges) {
  // West's edges not shared run across its first vertex: they still make one line.
  const auto west = projected({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}});
  const auto east = projected({{0, 1}, {1, 1}, {1, 2}, {0, 2}, {0, 1}});
  const BorderLines lines(Rings{{west}, {east}});
  std::map<std::vector<size_t>, size_t> count;
  for (const BorderLines::Line& line : lines.lines()) {
    ++count[line.owners];
    const Ring& w = line.points.ring();
    for (size_t k = 0; k + 1 < w.size(); ++k) {
      EXPECT_TRUE(hasEdge(*west, w[k], w[k + 1]) || hasEdge(*east, w[k], w[k + 1]));
    }
  }
  EXPECT_EQ(count, (std::map<std::vector<size_t>, size_t>{{{0}, 1}, {{1}, 1}, {{0, 1}, 1}}));
}
