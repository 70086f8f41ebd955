#include "geo/Mercator.h"

#include <cmath>
#include <numbers>

double mercatorScale(double zoom) { return 256.0 * std::exp2(zoom); }

WorldPoint mercatorProject(GeoPoint point, double zoom) {
  const double s = mercatorScale(zoom);
  const double x = (point.longitude + 180.0) / 360.0 * s;
  const double phi = point.latitude * std::numbers::pi / 180.0;
  const double d = std::log(std::tan(phi) + 1.0 / std::cos(phi));
  const double y = (1.0 - d / std::numbers::pi) / 2.0 * s;
  return {x, y};
}

GeoPoint mercatorUnproject(WorldPoint pixel, double zoom) {
  const double s = mercatorScale(zoom);
  const double longitude = pixel.x / s * 360.0 - 180.0;
  const double n = std::numbers::pi - (2.0 * std::numbers::pi * pixel.y) / s;
  const double latitude = std::atan((std::exp(n) - std::exp(-n)) * 0.5) * 57.29577951308232;
  return {latitude, longitude};
}
