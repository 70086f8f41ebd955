#pragma once

#include "geo/GeoTypes.h"

#include <QCoreApplication>
#include <QFile>

#include <simdjson.h>

#include <memory>
#include <vector>

// The outer ring of every polygon of the shipped boundary file, read straight from the asset.
inline std::vector<std::shared_ptr<const Ring>> loadBoundaryRings() {
  QFile file(QCoreApplication::applicationDirPath() + "/assets/geo/tamaulipas_municipios.geojson");
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray text = file.readAll();
  simdjson::dom::parser parser;
  simdjson::dom::element root;
  if (parser.parse(text.constData(), size_t(text.size())).get(root)) return {};
  std::vector<std::shared_ptr<const Ring>> rings;
  const auto addPolygon = [&](simdjson::dom::array polygon) {
    for (simdjson::dom::array ring : polygon) {
      Ring points;
      for (simdjson::dom::array xy : ring) points.push_back({double(xy.at(1)), double(xy.at(0))});
      rings.push_back(std::make_shared<const Ring>(std::move(points)));
      break;  // outer ring only
    }
  };
  for (simdjson::dom::element feature : root["features"].get_array()) {
    const std::string_view type = feature["geometry"]["type"].get_string();
    const simdjson::dom::array coordinates = feature["geometry"]["coordinates"].get_array();
    if (type == "Polygon") addPolygon(coordinates);
    if (type == "MultiPolygon") {
      for (simdjson::dom::array polygon : coordinates) addPolygon(polygon);
    }
  }
  return rings;
}
