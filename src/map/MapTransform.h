#pragma once

#include "geo/GeoTypes.h"
#include "map/Camera.h"

#include <QPointF>
#include <QRect>
#include <QSizeF>
#include <QTransform>

// Screen placement of a camera in a view: the camera centre sits at the view centre and the world
// turns clockwise by the camera's rotation about it.
class MapTransform {
 public:
  MapTransform(const Camera& camera, QSizeF viewSize);

  const Camera& camera() const { return m_camera; }
  QSizeF viewSize() const { return m_viewSize; }

  QPointF geoToScreen(GeoPoint point) const;
  GeoPoint screenToGeo(QPointF screen) const;

  // Maps world pixel coordinates at `zoom` to screen coordinates.
  QTransform worldToScreen(double zoom) const;
  // The whole pixels on screen covering `worldArea` (world pixels at zoom 0) grown by `margin`.
  QRect screenPixelsOf(const QRectF& worldArea, double margin) const;

  // The camera with `zoom` and `rotation` that shows `point` at `screen`.
  static Camera placing(GeoPoint point, QPointF screen, double zoom, double rotation,
                        QSizeF viewSize);

 private:
  Camera m_camera;
  QSizeF m_viewSize;
  QTransform m_fromWorld;
  QTransform m_toWorld;
};
