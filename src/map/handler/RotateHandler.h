#pragma once

#include "map/handler/GestureTarget.h"

#include <QPointF>

// Press-and-drag with Ctrl held turns the map about the view centre, following the pointer's angle.
class RotateHandler {
 public:
  explicit RotateHandler(GestureTarget& target) : m_target(target) {}

  void press(QPointF pos);
  void move(QPointF pos);
  void release() { m_active = false; }
  bool isActive() const { return m_active; }

 private:
  GestureTarget& m_target;
  bool m_active = false;
  double m_startAngle = 0.0;
  double m_startRotation = 0.0;
};
