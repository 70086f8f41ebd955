#include "data/Municipio.h"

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

}  // namespace

Municipio::Municipio(std::int64_t id, QString nombre, std::optional<QString> clave,
                     std::shared_ptr<const Rings> rings)
    : Municipio(id, std::move(nombre), std::move(clave), rings,
                extentOf(rings ? *rings : Rings{})) {}

Municipio::Municipio(std::int64_t id, QString nombre, std::optional<QString> clave,
                     std::shared_ptr<const Rings> rings, GeoBounds bounds)
    : id_(id),
      nombre_(std::move(nombre)),
      clave_(std::move(clave)),
      rings_(rings ? std::move(rings) : std::make_shared<const Rings>()),
      bounds_(bounds) {}

Municipio Municipio::withId(std::int64_t id) const {
  return Municipio(id, nombre_, clave_, rings_, bounds_);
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

std::vector<std::shared_ptr<const Ring>> everyRingOf(const MunicipioList& municipios) {
  std::vector<std::shared_ptr<const Ring>> rings;
  for (const Municipio& m : municipios) {
    for (const Ring& ring : m.rings()) rings.emplace_back(m.sharedRings(), &ring);
  }
  return rings;
}

HitTestIndex hitTestIndexOf(const MunicipioList& municipios) {
  std::vector<std::shared_ptr<const HitTestIndex::Group>> groups;
  groups.reserve(municipios.size());
  for (const Municipio& m : municipios) groups.push_back(m.sharedRings());
  return HitTestIndex(std::move(groups));
}
