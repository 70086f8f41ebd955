#pragma once

#include "geo/GeoTypes.h"
#include "geo/HitTestIndex.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// One municipality. Immutable: renumbering builds a new record that shares the rings.
class Municipio {
 public:
  using Rings = std::vector<Ring>;

  Municipio(std::int64_t id, QString nombre, std::optional<QString> clave,
            std::shared_ptr<const Rings> rings);

  std::int64_t id() const { return id_; }
  const QString& nombre() const { return nombre_; }
  const std::optional<QString>& clave() const { return clave_; }
  const Rings& rings() const { return *rings_; }
  const std::shared_ptr<const Rings>& sharedRings() const { return rings_; }

  // Extent of every vertex of every ring; computed once, since records never change.
  const GeoBounds& bounds() const { return bounds_; }
  // Middle of the extent, not a centroid.
  GeoPoint center() const { return bounds_.center(); }

  Municipio withId(std::int64_t id) const;

 private:
  Municipio(std::int64_t id, QString nombre, std::optional<QString> clave,
            std::shared_ptr<const Rings> rings, GeoBounds bounds);

  std::int64_t id_;
  QString nombre_;
  std::optional<QString> clave_;
  std::shared_ptr<const Rings> rings_;
  GeoBounds bounds_;
};

using MunicipioList = std::vector<Municipio>;

// Extent enclosing the extents of every record.
GeoBounds boundsAll(const MunicipioList& municipios);

// Every ring of every record, in order, each keeping its record's rings alive.
std::vector<std::shared_ptr<const Ring>> everyRingOf(const MunicipioList& municipios);

// Hit test over the rings of every record; its answers are positions in `municipios`.
HitTestIndex hitTestIndexOf(const MunicipioList& municipios);
