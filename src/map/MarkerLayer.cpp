#include "map/MarkerLayer.h"

void MarkerLayer::setMarker(std::optional<MarkerDesc> marker) {
  m_marker = std::move(marker);
  emit areaChanged();
}

void MarkerLayer::update() { emit areaChanged(); }

std::optional<QRectF> MarkerLayer::screenRect(const MapTransform& transform) const {
  if (!m_marker) return std::nullopt;
  const QPointF centre = transform.geoToScreen(m_marker->point);
  const QSizeF size = m_marker->size;
  return QRectF(centre.x() - size.width() / 2.0, centre.y() - size.height() / 2.0, size.width(),
                size.height());
}

void MarkerLayer::paint(QPainter& painter, const MapTransform& transform) {
  const std::optional<QRectF> rect = screenRect(transform);
  if (!rect || !m_marker->paint) return;
  painter.save();
  m_marker->paint(painter, *rect);
  painter.restore();
}
