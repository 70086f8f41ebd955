#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// Boundary text with every edge of every ring cut into `pieces` equal parts: the same shapes with
// `pieces` times the vertices, to measure how a cost grows with detail.
inline QByteArray splitEveryEdge(const QByteArray& geojson, int pieces) {
  const auto splitRing = [pieces](const QJsonArray& ring) {
    QJsonArray out;
    for (qsizetype i = 0; i + 1 < ring.size(); ++i) {
      const QJsonArray a = ring[i].toArray();
      const QJsonArray b = ring[i + 1].toArray();
      for (int k = 0; k < pieces; ++k) {
        const double t = double(k) / pieces;
        out.append(QJsonArray{a[0].toDouble() + (b[0].toDouble() - a[0].toDouble()) * t,
                              a[1].toDouble() + (b[1].toDouble() - a[1].toDouble()) * t});
      }
    }
    if (!ring.isEmpty()) out.append(ring.last());
    return out;
  };
  const auto splitPolygon = [&](const QJsonArray& polygon) {
    QJsonArray out;
    for (const QJsonValue& ring : polygon) out.append(splitRing(ring.toArray()));
    return out;
  };
  QJsonObject root = QJsonDocument::fromJson(geojson).object();
  QJsonArray features = root["features"].toArray();
  for (QJsonValueRef feature : features) {
    QJsonObject object = feature.toObject();
    QJsonObject geometry = object["geometry"].toObject();
    const QJsonArray coordinates = geometry["coordinates"].toArray();
    if (geometry["type"].toString() == QLatin1String("Polygon")) {
      geometry["coordinates"] = splitPolygon(coordinates);
    } else {
      QJsonArray polygons;
      for (const QJsonValue& polygon : coordinates) polygons.append(splitPolygon(polygon.toArray()));
      geometry["coordinates"] = polygons;
    }
    object["geometry"] = geometry;
    feature = object;
  }
  root["features"] = features;
  return QJsonDocument(root).toJson(QJsonDocument::Compact);
}
