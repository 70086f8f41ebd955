#pragma once

#include "geo/ArcTopology.h"
#include "map/RingCache.h"

#include <memory>
#include <vector>

// Rings projected along their arcs: a border that rings share is ranked once with its ends kept at
// every level, so at any level the rings on both sides and the outline keep the same vertices
// along it and meet without slivers or gaps. Never changes once made.
struct SharedBorders {
  std::vector<std::shared_ptr<const ProjectedRing>> rings;  // one per ring given, in order
  std::shared_ptr<const RingGroup> group;  // the rings' group, with their outline

  // Ranks on this thread and one worker, half the vertices each.
  static SharedBorders of(const std::vector<std::shared_ptr<const Ring>>& rings);
};
