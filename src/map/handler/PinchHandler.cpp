#include "map/handler/PinchHandler.h"

#include "map/MapTransform.h"

#include <QTouchEvent>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

double angleOf(QPointF d) { return std::atan2(d.y(), d.x()) * 180.0 / std::numbers::pi; }

}  // namespace

void PinchHandler::begin(QPointF a, QPointF b) {
  m_active = true;
  m_start = m_target.camera();
  m_anchor = MapTransform(m_start, m_target.viewSize()).screenToGeo((a + b) / 2.0);
  m_startDistance = std::hypot(b.x() - a.x(), b.y() - a.y());
  m_startAngle = angleOf(b - a);
}

bool PinchHandler::touch(const QTouchEvent& event) {
  const auto& points = event.points();
  const bool ending = event.type() == QEvent::TouchEnd || event.type() == QEvent::TouchCancel;
  if (ending || points.size() < 2) {
    const bool wasActive = m_active;
    m_active = false;
    return wasActive;
  }
  const QPointF a = points[0].position();
  const QPointF b = points[1].position();
  const bool restart = !m_active || points[0].state() == QEventPoint::Pressed ||
                       points[1].state() == QEventPoint::Pressed;
  if (restart) {
    begin(a, b);
    return true;
  }
  const double distance = std::hypot(b.x() - a.x(), b.y() - a.y());
  if (m_startDistance <= 0.0 || distance <= 0.0) return true;
  const double zoom = std::max(0.0, m_start.zoom + std::log2(distance / m_startDistance));
  const double rotation = m_start.rotation + angleOf(b - a) - m_startAngle;
  m_target.moveCamera(
      MapTransform::placing(m_anchor, (a + b) / 2.0, zoom, rotation, m_target.viewSize()));
  return true;
}
