#include "geo/HitTestIndex.h"

#include "geo/PointInPolygon.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Boxes and slabs are worked out for coordinates up to this size; a ring with a vertex beyond it,
// or a non-finite one, is tested vertex by vertex, which is always right.
constexpr double kLargestBoxedCoordinate = 1e6;
// A slab per eight vertices keeps a handful of edges per slab on boundary data. A ring whose edges
// would be listed more than eight times per vertex (an edge is listed in every slab it spans) gets
// fewer, taller slabs.
constexpr std::size_t kVerticesPerSlab = 8;
constexpr std::size_t kListingsPerVertex = 8;

struct LongitudeReach {
  double west;
  double east;
};

// Every longitude at which edgeFlipsInside can place the crossing of a non-horizontal edge, for any
// latitude the edge straddles, rounding included. There the fraction of the edge's longitude run
// added to its end lies between 0 and fall / (fall + 1e-12), except when the fixed term makes the
// divisor zero or flips its sign: then the crossing can lie anywhere.
LongitudeReach reachOf(GeoPoint from, GeoPoint to) {
  const double fall = from.latitude - to.latitude;
  const double divisor = fall + 1e-12;
  if (divisor == 0.0 || (divisor > 0.0) != (fall > 0.0)) return {-kInfinity, kInfinity};
  const double reach = (from.longitude - to.longitude) * (fall / divisor);
  const double far = to.longitude + reach;
  // A few roundings of at most half an ulp each, in the crossing and in this bound.
  const double slack = 16.0 * std::numeric_limits<double>::epsilon() *
                           (std::abs(to.longitude) + std::abs(reach)) +
                       std::numeric_limits<double>::min();
  return {std::min(to.longitude, far) - slack, std::max(to.longitude, far) + slack};
}

// Slab of a latitude inside a ring's span. Monotonic in the latitude, so an edge listed in the slabs
// of both its ends is listed in the slab of every latitude between them.
std::size_t slabOf(double latitude, double south, double slabsPerDegree, std::size_t slabCount) {
  return std::min(slabCount - 1, static_cast<std::size_t>((latitude - south) * slabsPerDegree));
}

}  // namespace

HitTestIndex::HitTestIndex(std::vector<std::shared_ptr<const Group>> groups)
    : groups_(std::move(groups)) {
  for (std::size_t group = 0; group < groups_.size(); ++group) {
    for (const Ring& ring : *groups_[group]) add(group, ring);
  }
}

void HitTestIndex::add(std::size_t group, const Ring& ring) {
  const std::size_t n = ring.size();
  // With fewer than two vertices no edge straddles anything.
  if (n < 2) return;
  IndexedRing indexed{group, &ring, kInfinity, -kInfinity, kInfinity, -kInfinity, 0, 0, 0.0};
  bool boxable = n <= std::numeric_limits<std::uint32_t>::max();
  for (std::size_t i = 0, j = n - 1; boxable && i < n; j = i++) {
    const GeoPoint p = ring[i];
    boxable = std::abs(p.latitude) <= kLargestBoxedCoordinate &&
              std::abs(p.longitude) <= kLargestBoxedCoordinate;
    indexed.south = std::min(indexed.south, p.latitude);
    indexed.north = std::max(indexed.north, p.latitude);
    if (p.latitude == ring[j].latitude) continue;
    const LongitudeReach reach = reachOf(ring[j], p);
    indexed.west = std::min(indexed.west, reach.west);
    indexed.east = std::max(indexed.east, reach.east);
  }
  if (!boxable) {
    rings_.push_back({group, &ring, -kInfinity, kInfinity, -kInfinity, kInfinity, 0, 0, 0.0});
    return;
  }
  // A point below every vertex or level with the highest has no edge straddling its latitude.
  if (!(indexed.south < indexed.north)) return;

  // Count the edges of each slab (counts[k + 1]), with fewer slabs while there are too many.
  const auto forEachEdge = [&](auto&& visit) {
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
      const double a = ring[i].latitude;
      const double b = ring[j].latitude;
      if (a == b) continue;
      const std::size_t first =
          slabOf(std::min(a, b), indexed.south, indexed.slabsPerDegree, indexed.slabCount);
      const std::size_t last =
          slabOf(std::max(a, b), indexed.south, indexed.slabsPerDegree, indexed.slabCount);
      if (!visit(i, first, last)) return;
    }
  };
  std::vector<std::size_t> counts;
  for (indexed.slabCount = std::max<std::size_t>(1, n / kVerticesPerSlab);;
       indexed.slabCount /= 2) {
    indexed.slabsPerDegree =
        static_cast<double>(indexed.slabCount) / (indexed.north - indexed.south);
    if (!std::isfinite(indexed.slabsPerDegree)) {
      indexed.slabCount = 1;
      indexed.slabsPerDegree = 0.0;
    }
    counts.assign(indexed.slabCount + 1, 0);
    std::size_t listings = 0;
    forEachEdge([&](std::size_t, std::size_t first, std::size_t last) {
      listings += last - first + 1;
      if (listings > kListingsPerVertex * n && indexed.slabCount > 1) return false;
      for (std::size_t k = first; k <= last; ++k) ++counts[k + 1];
      return true;
    });
    if (listings <= kListingsPerVertex * n || indexed.slabCount == 1) break;
  }

  // Counts to starts, then each edge into its slabs.
  indexed.firstSlab = slabStarts_.size();
  counts[0] = edgeEnds_.size();
  for (std::size_t k = 1; k < counts.size(); ++k) counts[k] += counts[k - 1];
  slabStarts_.insert(slabStarts_.end(), counts.begin(), counts.end());
  edgeEnds_.resize(counts.back());
  forEachEdge([&](std::size_t i, std::size_t first, std::size_t last) {
    for (std::size_t k = first; k <= last; ++k) edgeEnds_[counts[k]++] = static_cast<std::uint32_t>(i);
    return true;
  });
  rings_.push_back(indexed);
}

std::optional<std::size_t> HitTestIndex::firstGroupContaining(GeoPoint point) const {
  // A NaN coordinate is never inside: no edge straddles a NaN latitude, and no crossing lies
  // east of a NaN longitude.
  if (std::isnan(point.latitude) || std::isnan(point.longitude)) return std::nullopt;
  for (const IndexedRing& indexed : rings_) {
    // Outside the latitude span no edge straddles; west of every crossing all of an even number
    // of straddling edges flip, east of every crossing none does.
    if (!(point.latitude >= indexed.south && point.latitude < indexed.north)) continue;
    if (!(point.longitude >= indexed.west && point.longitude < indexed.east)) continue;
    if (contains(indexed, point)) return indexed.group;
  }
  return std::nullopt;
}

bool HitTestIndex::contains(const IndexedRing& indexed, GeoPoint point) const {
  const Ring& ring = *indexed.ring;
  if (indexed.slabCount == 0) return pointInPolygon(point, ring);
  const std::size_t k =
      indexed.firstSlab +
      slabOf(point.latitude, indexed.south, indexed.slabsPerDegree, indexed.slabCount);
  const std::size_t last = ring.size() - 1;
  bool inside = false;
  for (std::size_t e = slabStarts_[k]; e < slabStarts_[k + 1]; ++e) {
    const std::size_t i = edgeEnds_[e];
    if (edgeFlipsInside(point, ring[i == 0 ? last : i - 1], ring[i])) inside = !inside;
  }
  return inside;
}
