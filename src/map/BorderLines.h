#pragma once

#include "map/RingCache.h"

#include <memory>
#include <vector>

// The borders of a set of polygons as lines: every edge of their rings once, chained into lines
// that each run between the same polygons, so that a border two polygons share is stroked once.
// Edges count as shared when both rings hold the same two vertices.
class BorderLines {
 public:
  struct Line {
    ProjectedRing points;
    std::vector<size_t> owners;  // the polygons it borders, ascending
  };

  // `rings[i]` are polygon i's rings. The lines are projected and ranked on every core.
  explicit BorderLines(const std::vector<std::vector<std::shared_ptr<const ProjectedRing>>>& rings);

  const std::vector<Line>& lines() const { return m_lines; }

 private:
  std::vector<Line> m_lines;
};
