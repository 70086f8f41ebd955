#pragma once

#include "data/GeoJsonError.h"
#include "data/Municipio.h"

#include <QFuture>
#include <QString>

#include <optional>
#include <string_view>

inline constexpr char kBoundaryAssetPath[] = "assets/geo/tamaulipas_municipios.geojson";

// Outcome of turning boundary text into records: the records, or why there are none.
struct GeoJsonLoad {
  MunicipioList municipios;
  std::optional<GeoJsonError> error;
};

// Boundary text (UTF-8 GeoJSON) to records sorted by name in UTF-16 code units and numbered
// 1..n in that order. Any error drops everything read so far. Synchronous and pure.
GeoJsonLoad parseMunicipiosGeoJson(std::string_view utf8);

// The one debug-log message for a failed load: fixed prefix, description, line feed, trace.
QString geoJsonDiagnostic(const GeoJsonError& error);

// Reads and parses the shipped boundary file off the UI thread. Never fails: on any error it
// writes the diagnostic to the debug log and completes with an empty list.
QFuture<MunicipioList> loadMunicipiosFromGeoJson();
