#pragma once

#include "geo/GeoTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// Answers "which group of rings, first in order, has a ring containing this point", with exactly
// the answers of running pointInPolygon over every ring of every group in order, at a cost that
// does not grow with the number of vertices: each ring is skipped by its bounding box, and
// otherwise only the edges listed in the latitude slab of the point are tested. Immutable once
// built; it shares the rings it was given.
class HitTestIndex {
 public:
  using Group = std::vector<Ring>;

  HitTestIndex() = default;
  explicit HitTestIndex(std::vector<std::shared_ptr<const Group>> groups);

  // Position in the given groups of the first one with a ring containing `point`.
  std::optional<std::size_t> firstGroupContaining(GeoPoint point) const;

 private:
  // A ring that can contain something, with the box outside which it contains nothing.
  struct IndexedRing {
    std::size_t group;
    const Ring* ring;
    double south, north, west, east;
    // Slabs of equal latitude height from `south`; none for rings tested vertex by vertex.
    std::size_t firstSlab;
    std::size_t slabCount;
    double slabsPerDegree;
  };

  void add(std::size_t group, const Ring& ring);
  bool contains(const IndexedRing& indexed, GeoPoint point) const;

  std::vector<std::shared_ptr<const Group>> groups_;
  std::vector<IndexedRing> rings_;
  // Slab k of a ring lists edgeEnds_[slabStarts_[firstSlab + k] .. slabStarts_[firstSlab + k + 1]):
  // each names the vertex an edge ends at (it starts at the vertex before, cyclically).
  std::vector<std::size_t> slabStarts_;
  std::vector<std::uint32_t> edgeEnds_;
};
