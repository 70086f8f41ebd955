#pragma once

#include "geo/GeoTypes.h"

#include <span>

// Even-odd ray casting in degree space (longitude horizontal), towards increasing longitude.
// A single pass over the vertices, no allocation.
bool pointInPolygon(GeoPoint point, std::span<const GeoPoint> ring);
