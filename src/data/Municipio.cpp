#include "data/Municipio.h"

#include <algorithm>
#include <limits>

namespace {

GeoBounds extentOf(const Municipio::Rings& rings) {
  double minLat = 90.0, maxLat = -90.0, minLng = 180.0, maxLng = -180.0;
  for (const Ring& ring : rings) {
    for (const GeoPoint& p : ring) {
      minLat = ieeeMinimum(minLat, p.latitude);
      maxLat = ieeeMaximum(maxLat, p.latitude);
      minLng = ieeeMinimum(minLng, p.longitude);
      maxLng = ieeeMaximum(maxLng, p.longitude);
    }
  }
  return GeoBounds::fromCorners({minLat, minLng}, {maxLat, maxLng});
}

std::shared_ptr<const std::vector<Municipio::LatitudeSpan>> spansOf(const Municipio::Rings& rings) {
  auto spans = std::make_shared<std::vector<Municipio::LatitudeSpan>>();
  spans->reserve(rings.size());
  for (const Ring& ring : rings) {
    double south = std::numeric_limits<double>::infinity();
    double north = -std::numeric_limits<double>::infinity();
    for (const GeoPoint& p : ring) {
      south = std::min(south, p.latitude);
      north = std::max(north, p.latitude);
    }
    spans->push_back({south, north});
  }
  return spans;
}

}  // namespace

Municipio::Municipio(std::int64_t id, QString nombre, std::optional<QString> clave,
                     std::shared_ptr<const Rings> rings)
    : Municipio(id, std::move(nombre), std::move(clave), rings,
                extentOf(rings ? *rings : Rings{}), spansOf(rings ? *rings : Rings{})) {}

Municipio::Municipio(std::int64_t id, QString nombre, std::optional<QString> clave,
                     std::shared_ptr<const Rings> rings, GeoBounds bounds,
                     std::shared_ptr<const std::vector<LatitudeSpan>> spans)
    : id_(id),
      nombre_(std::move(nombre)),
      clave_(std::move(clave)),
      rings_(rings ? std::move(rings) : std::make_shared<const Rings>()),
      bounds_(bounds),
      spans_(std::move(spans)) {}

Municipio Municipio::withId(std::int64_t id) const {
  return Municipio(id, nombre_, clave_, rings_, bounds_, spans_);
}

GeoBounds boundsAll(const MunicipioList& municipios) {
  double minLat = 90.0, maxLat = -90.0, minLng = 180.0, maxLng = -180.0;
  for (const Municipio& m : municipios) {
    const GeoBounds& b = m.bounds();
    minLat = ieeeMinimum(minLat, b.south());
    maxLat = ieeeMaximum(maxLat, b.north());
    minLng = ieeeMinimum(minLng, b.west());
    maxLng = ieeeMaximum(maxLng, b.east());
  }
  return GeoBounds::fromCorners({minLat, minLng}, {maxLat, maxLng});
}
