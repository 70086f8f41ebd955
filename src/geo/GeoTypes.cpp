#include "geo/GeoTypes.h"

GeoBounds GeoBounds::fromCorners(GeoPoint p, GeoPoint q) {
  const double south = ieeeMinimum(ieeeMinimum(90.0, p.latitude), q.latitude);
  const double west = ieeeMinimum(ieeeMinimum(180.0, p.longitude), q.longitude);
  const double north = ieeeMaximum(ieeeMaximum(-90.0, p.latitude), q.latitude);
  const double east = ieeeMaximum(ieeeMaximum(-180.0, p.longitude), q.longitude);
  return {{south, west}, {north, east}};
}

GeoBounds GeoBounds::world() { return fromCorners({90.0, 180.0}, {-90.0, -180.0}); }

GeoPoint GeoBounds::center() const {
  return {(south() + north()) / 2.0, (west() + east()) / 2.0};
}

const GeoBounds kTamaulipasBounds = GeoBounds::fromCorners({22.17, -100.15}, {27.7, -97.08});
