#pragma once

#include "map/handler/GestureTarget.h"
#include "geo/GeoTypes.h"

#include <QPointF>

class QTouchEvent;

// Two fingers zoom, move and rotate together: the point between them stays between them, the
// spread sets the zoom and the turn of the line joining them sets the rotation.
class PinchHandler {
 public:
  explicit PinchHandler(GestureTarget& target) : m_target(target) {}

  // Returns true when the event was a two-finger gesture (or its end).
  bool touch(const QTouchEvent& event);
  bool isActive() const { return m_active; }

 private:
  void begin(QPointF a, QPointF b);

  GestureTarget& m_target;
  bool m_active = false;
  Camera m_start;
  GeoPoint m_anchor;
  double m_startDistance = 0.0;
  double m_startAngle = 0.0;
};
