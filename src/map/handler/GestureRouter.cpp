// Dispatch of mouse, wheel, touch and key events to the gesture handlers of one map view.
#include "map/handler/GestureRouter.h"

#include <QMouseEvent>
#include <QTouchEvent>
#include <QWheelEvent>

bool GestureRouter::mousePress(const QMouseEvent& event) {
  if (event.button() != Qt::LeftButton) return false;
  m_target.stopAnimation();
  const QPointF pos = event.position();
  const bool ctrl = event.modifiers().testFlag(Qt::ControlModifier);
  if (ctrl) {
    m_rotate.press(pos);
  } else {
    m_drag.press(pos);
  }
  m_tap.press(pos, ctrl);
  return true;
}

void GestureRouter::mouseMove(const QMouseEvent& event) {
  const QPointF pos = event.position();
  if (m_rotate.isActive()) m_rotate.move(pos);
  if (m_drag.isActive()) m_drag.move(pos);
  m_tap.move(pos);
}

bool GestureRouter::mouseRelease(const QMouseEvent& event) {
  if (event.button() != Qt::LeftButton) return false;
  const QPointF pos = event.position();
  if (m_rotate.isActive()) m_rotate.release();
  if (m_drag.isActive()) m_drag.release(pos);
  m_tap.release(pos);
  emit settled();
  return true;
}

bool GestureRouter::mouseDoubleClick(const QMouseEvent& event) {
  if (event.button() != Qt::LeftButton) return false;
  m_tap.doubleClick();
  if (!event.modifiers().testFlag(Qt::ControlModifier)) m_doubleClick.doubleClick(event.position());
  return true;
}

void GestureRouter::wheel(QWheelEvent& event) {
  m_target.stopAnimation();
  m_wheel.wheel(event);
  event.accept();
  // Wheel steps come in bursts: treat the map as moving until they pause.
  m_wheelSettlesAt = m_target.clock().nowMs() + kWheelSettleMs;
  m_target.clock().callLater(kWheelSettleMs, this, [this] { emit settled(); });
}

bool GestureRouter::touch(QEvent& event) {
  const QEvent::Type type = event.type();
  if (type != QEvent::TouchBegin && type != QEvent::TouchUpdate && type != QEvent::TouchEnd &&
      type != QEvent::TouchCancel) {
    return false;
  }
  event.accept();
  const auto& touch = static_cast<const QTouchEvent&>(event);
  // Two fingers pinch; a single finger drags and taps like the mouse.
  if (type == QEvent::TouchBegin) m_target.stopAnimation();
  if (type == QEvent::TouchEnd || type == QEvent::TouchCancel) emit settled();
  if (m_pinch.touch(touch)) {
    m_drag.cancel();
    m_tap.cancel();
    return true;
  }
  if (touch.pointCount() != 1) return true;
  const QPointF pos = touch.points().front().position();
  switch (type) {
    case QEvent::TouchBegin:
      m_drag.press(pos);
      m_tap.press(pos, touch.modifiers().testFlag(Qt::ControlModifier));
      break;
    case QEvent::TouchUpdate:
      if (m_drag.isActive()) m_drag.move(pos);
      m_tap.move(pos);
      break;
    case QEvent::TouchEnd:
      if (m_drag.isActive()) m_drag.release(pos);
      m_tap.release(pos);
      break;
    default:
      m_drag.cancel();
      m_tap.cancel();
      break;
  }
  return true;
}

bool GestureRouter::isMoving() const {
  return m_drag.isActive() || m_rotate.isActive() || m_pinch.isActive() ||
         m_target.clock().nowMs() < m_wheelSettlesAt;
}
