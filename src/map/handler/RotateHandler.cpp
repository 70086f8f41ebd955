#include "map/handler/RotateHandler.h"

#include <cmath>
#include <numbers>

namespace {

double angleDegrees(QPointF pos, QSizeF view) {
  const QPointF d = pos - QPointF(view.width() / 2.0, view.height() / 2.0);
  return std::atan2(d.y(), d.x()) * 180.0 / std::numbers::pi;
}

}  // namespace

void RotateHandler::press(QPointF pos) {
  m_active = true;
  m_startAngle = angleDegrees(pos, m_target.viewSize());
  m_startRotation = m_target.camera().rotation;
}

void RotateHandler::move(QPointF pos) {
  if (!m_active) return;
  Camera c = m_target.camera();
  c.rotation = m_startRotation + angleDegrees(pos, m_target.viewSize()) - m_startAngle;
  m_target.moveCamera(c);
}
