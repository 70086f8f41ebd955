#pragma once

#include "geo/GeoTypes.h"

#include <span>

// Whether the edge from `from` to `to` flips the even-odd count of a ray cast from `point` towards
// increasing longitude: it straddles the point's latitude (a vertex on that latitude counts as
// below it) and crosses it strictly east of the point. Every hit test goes through this one
// expression, so they all agree to the last bit.
inline bool edgeFlipsInside(GeoPoint point, GeoPoint from, GeoPoint to) {
  const double y = point.latitude;
  if ((to.latitude > y) == (from.latitude > y)) return false;
  // Adding 1e-12 to the latitude difference is part of the hit-test rule, not a tolerance; it
  // does not keep the division finite (an edge falling by exactly 1e-12 still divides by zero).
  const double xc = (from.longitude - to.longitude) * (y - to.latitude) /
                        (from.latitude - to.latitude + 1e-12) +
                    to.longitude;
  return point.longitude < xc;
}

// Even-odd ray casting in degree space (longitude horizontal), towards increasing longitude.
// A single pass over the vertices, no allocation.
bool pointInPolygon(GeoPoint point, std::span<const GeoPoint> ring);
