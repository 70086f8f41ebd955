#pragma once

#include "map/MapTransform.h"

#include <QObject>
#include <QPainter>
#include <QRectF>

// One drawing step of the map, painted bottom to top by the view.
class MapLayer : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  virtual void paint(QPainter& painter, const MapTransform& transform) = 0;

 signals:
  // What the layer shows has changed; the view repaints.
  void changed();
  // Only what lies within `worldArea` (world pixels at zoom 0), grown by `screenMargin` pixels on
  // screen, has changed; the view repaints that part alone.
  void changedWithin(QRectF worldArea, double screenMargin);
};
