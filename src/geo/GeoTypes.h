#pragma once

#include <cmath>
#include <limits>
#include <vector>

// Degrees; latitude north-positive, longitude east-positive.
struct GeoPoint {
  double latitude = 0.0;
  double longitude = 0.0;

  friend bool operator==(const GeoPoint&, const GeoPoint&) = default;
};

// One closed outline; the closing vertex may repeat the first.
using Ring = std::vector<GeoPoint>;

// Position in the Web-Mercator world square of 256 * 2^zoom pixels.
struct WorldPoint {
  double x = 0.0;
  double y = 0.0;
};

// IEEE 754-2019 minimum and maximum: NaN wins, and -0.0 < 0.0. Inline: extents run them on
// every vertex.
inline double ieeeMinimum(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::numeric_limits<double>::quiet_NaN();
  if (a == b) return std::signbit(a) ? a : b;
  return a < b ? a : b;
}

inline double ieeeMaximum(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::numeric_limits<double>::quiet_NaN();
  if (a == b) return std::signbit(a) ? b : a;
  return a > b ? a : b;
}

struct GeoBounds {
  GeoPoint southWest;
  GeoPoint northEast;

  // Every rectangle is formed this way, from two corners given in any order.
  static GeoBounds fromCorners(GeoPoint p, GeoPoint q);
  static GeoBounds world();

  double south() const { return southWest.latitude; }
  double west() const { return southWest.longitude; }
  double north() const { return northEast.latitude; }
  double east() const { return northEast.longitude; }
  GeoPoint center() const;
};

// The fixed extent of the state of Tamaulipas, used before any boundary is loaded.
extern const GeoBounds kTamaulipasBounds;
