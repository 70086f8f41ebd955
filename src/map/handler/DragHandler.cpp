#include "map/handler/DragHandler.h"

#include "map/MapTransform.h"

#include <cmath>

void DragHandler::press(QPointF pos) {
  m_active = true;
  m_grabbed = MapTransform(m_target.camera(), m_target.viewSize()).screenToGeo(pos);
  m_samples.clear();
  m_samples.push_back({m_target.clock().nowMs(), pos});
}

void DragHandler::move(QPointF pos) {
  if (!m_active) return;
  const Camera c = m_target.camera();
  m_target.moveCamera(MapTransform::placing(m_grabbed, pos, c.zoom, c.rotation, m_target.viewSize()));
  const qint64 now = m_target.clock().nowMs();
  m_samples.push_back({now, pos});
  while (m_samples.size() > 2 && now - m_samples.front().timeMs > kVelocityWindowMs) {
    m_samples.pop_front();
  }
}

void DragHandler::release(QPointF pos) {
  if (!m_active) return;
  m_active = false;
  const qint64 now = m_target.clock().nowMs();
  // A pointer that rested before letting go does not fling.
  const qint64 span = m_samples.empty() ? 0 : now - m_samples.front().timeMs;
  const bool rested = m_samples.empty() || now - m_samples.back().timeMs > kVelocityWindowMs;
  const QPointF velocity = span > 0 ? (pos - m_samples.front().pos) * (1000.0 / double(span)) : QPointF();
  if (rested || span <= 0 || std::hypot(velocity.x(), velocity.y()) < kMinFlingSpeedPxPerS) {
    m_target.panEnded();
    return;
  }
  fling(velocity, pos);
}

void DragHandler::fling(QPointF velocity, QPointF from) {
  const double speed = std::hypot(velocity.x(), velocity.y());
  const double durationS = speed / kDecelerationPxPerS2;
  const QPointF direction = velocity / speed;
  const qint64 start = m_target.clock().nowMs();
  const GeoPoint grabbed = m_grabbed;
  GestureTarget& target = m_target;
  target.animate([&target, grabbed, from, direction, speed, durationS, start](qint64 now) {
    const double t = std::min(double(now - start) / 1000.0, durationS);
    const double distance = speed * t - kDecelerationPxPerS2 * t * t / 2.0;
    const Camera c = target.camera();
    target.moveCamera(MapTransform::placing(grabbed, from + direction * distance, c.zoom,
                                            c.rotation, target.viewSize()));
    if (t < durationS) return true;
    target.panEnded();
    return false;
  });
}
