#include "geo/PointInPolygon.h"

bool pointInPolygon(GeoPoint point, std::span<const GeoPoint> ring) {
  const double y = point.latitude;
  const double x = point.longitude;
  const std::size_t n = ring.size();
  bool inside = false;
  if (n == 0) return inside;
  std::size_t j = n - 1;
  for (std::size_t i = 0; i < n; ++i) {
    const double yi = ring[i].latitude;
    const double xi = ring[i].longitude;
    const double yj = ring[j].latitude;
    const double xj = ring[j].longitude;
    if ((yi > y) != (yj > y)) {
      // Adding 1e-12 to the latitude difference is part of the hit-test rule, not a tolerance; it
      // does not keep the division finite (an edge falling by exactly 1e-12 still divides by zero).
      const double xc = (xj - xi) * (y - yi) / (yj - yi + 1e-12) + xi;
      if (x < xc) inside = !inside;
    }
    j = i;
  }
  return inside;
}
