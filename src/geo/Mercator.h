#pragma once

#include "geo/GeoTypes.h"

// Spherical Web Mercator with 256-pixel tiles. Nothing is clamped or wrapped.
WorldPoint mercatorProject(GeoPoint point, double zoom);
GeoPoint mercatorUnproject(WorldPoint pixel, double zoom);

// Northern limit of the projection, atan(sinh(pi)) in degrees.
inline constexpr double kMercatorMaxLatitude = 85.0511287798066;

double mercatorScale(double zoom);
