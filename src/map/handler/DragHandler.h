#pragma once

#include "map/handler/GestureTarget.h"
#include "geo/GeoTypes.h"

#include <QPointF>

#include <deque>

// Press-and-drag pans, keeping the grabbed point under the pointer; a fast release flings on,
// slowing down at a constant rate.
class DragHandler {
 public:
  static constexpr double kDecelerationPxPerS2 = 3400.0;
  static constexpr double kMinFlingSpeedPxPerS = 50.0;
  static constexpr qint64 kVelocityWindowMs = 50;

  explicit DragHandler(GestureTarget& target) : m_target(target) {}

  void press(QPointF pos);
  void move(QPointF pos);
  void release(QPointF pos);
  // Ends the drag where it is, without a fling.
  void cancel() { m_active = false; }
  bool isActive() const { return m_active; }

 private:
  struct Sample {
    qint64 timeMs;
    QPointF pos;
  };

  void fling(QPointF velocity, QPointF from);

  GestureTarget& m_target;
  bool m_active = false;
  GeoPoint m_grabbed;
  std::deque<Sample> m_samples;
};
