#include "map/MapTransform.h"

#include "geo/Mercator.h"

#include <algorithm>

namespace {

WorldPoint project(GeoPoint point, double zoom) {
  point.latitude = std::clamp(point.latitude, -kMercatorMaxLatitude, kMercatorMaxLatitude);
  return mercatorProject(point, zoom);
}

}  // namespace

MapTransform::MapTransform(const Camera& camera, QSizeF viewSize)
    : m_camera(camera), m_viewSize(viewSize) {
  const WorldPoint centre = project(camera.centre, camera.zoom);
  m_fromWorld.translate(viewSize.width() / 2.0, viewSize.height() / 2.0);
  m_fromWorld.rotate(camera.rotation);
  m_fromWorld.translate(-centre.x, -centre.y);
  m_toWorld = m_fromWorld.inverted();
}

QPointF MapTransform::geoToScreen(GeoPoint point) const {
  const WorldPoint w = project(point, m_camera.zoom);
  return m_fromWorld.map(QPointF(w.x, w.y));
}

GeoPoint MapTransform::screenToGeo(QPointF screen) const {
  const QPointF w = m_toWorld.map(screen);
  return mercatorUnproject({w.x(), w.y()}, m_camera.zoom);
}

QTransform MapTransform::worldToScreen(double zoom) const {
  const double k = mercatorScale(m_camera.zoom) / mercatorScale(zoom);
  return QTransform::fromScale(k, k) * m_fromWorld;
}

QRect MapTransform::screenPixelsOf(const QRectF& worldArea, double margin) const {
  const QRectF area = worldToScreen(0.0).mapRect(worldArea);
  return area.adjusted(-margin, -margin, margin, margin).toAlignedRect();
}

Camera MapTransform::placing(GeoPoint point, QPointF screen, double zoom, double rotation,
                             QSizeF viewSize) {
  QTransform turn;
  turn.rotate(-rotation);
  const QPointF offset = turn.map(screen - QPointF(viewSize.width() / 2.0, viewSize.height() / 2.0));
  const WorldPoint w = project(point, zoom);
  return {mercatorUnproject({w.x - offset.x(), w.y - offset.y()}, zoom), zoom, rotation};
}
