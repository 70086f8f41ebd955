#pragma once

#include "data/GeoJsonError.h"
#include "data/Municipio.h"

#include <QFuture>
#include <QString>

#include <cstddef>
#include <memory>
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
// A parser keeps its JSON buffers from one text to the next, so parsing again costs no fresh
// memory; one parser serves one thread at a time.
class GeoJsonParser {
 public:
  GeoJsonParser();
  ~GeoJsonParser();
  GeoJsonParser(const GeoJsonParser&) = delete;
  GeoJsonParser& operator=(const GeoJsonParser&) = delete;

  // `capacity`: the bytes readable from utf8.data(); text followed by room for the JSON reader's
  // look-ahead is read where it lies, any other is first copied into the parser's own buffer.
  GeoJsonLoad parse(std::string_view utf8, std::size_t capacity = 0);

 private:
  struct Buffers;
  std::unique_ptr<Buffers> buffers_;
};

// The same with a parser of its own, whose buffers are gone when it returns.
GeoJsonLoad parseMunicipiosGeoJson(std::string_view utf8);

// The one debug-log message for a failed load: fixed prefix, description, line feed, trace.
QString geoJsonDiagnostic(const GeoJsonError& error);

// Reads and parses the shipped boundary file off the UI thread. Never fails: on any error it
// writes the diagnostic to the debug log and completes with an empty list.
QFuture<MunicipioList> loadMunicipiosFromGeoJson();
