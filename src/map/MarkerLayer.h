#pragma once

#include "map/MapLayer.h"

#include <QRectF>

#include <functional>
#include <optional>

// A box of `size` centred on `point`, its content painted by `paint` into that box.
struct MarkerDesc {
  GeoPoint point;
  QSizeF size;
  std::function<void(QPainter&, QRectF)> paint;
};

// The topmost layer. Its content can be repainted on its own (`update`) without the layers below.
class MarkerLayer : public MapLayer {
  Q_OBJECT
 public:
  using MapLayer::MapLayer;

  void setMarker(std::optional<MarkerDesc> marker);
  const std::optional<MarkerDesc>& marker() const { return m_marker; }
  // Repaints the marker alone, e.g. on an animation tick.
  void update();

  void paint(QPainter& painter, const MapTransform& transform) override;
  std::optional<QRectF> screenRect(const MapTransform& transform) const;

 signals:
  // Only this part of the view needs repainting.
  void areaChanged();

 private:
  std::optional<MarkerDesc> m_marker;
};
