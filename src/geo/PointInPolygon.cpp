#include "geo/PointInPolygon.h"

bool pointInPolygon(GeoPoint point, std::span<const GeoPoint> ring) {
  const std::size_t n = ring.size();
  bool inside = false;
  if (n == 0) return inside;
  std::size_t j = n - 1;
  for (std::size_t i = 0; i < n; ++i) {
    if (edgeFlipsInside(point, ring[j], ring[i])) inside = !inside;
    j = i;
  }
  return inside;
}
