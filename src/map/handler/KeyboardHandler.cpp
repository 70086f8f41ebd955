#include "map/handler/KeyboardHandler.h"

#include "map/MapTransform.h"

#include <QEasingCurve>
#include <QKeyEvent>

#include <algorithm>

namespace {

double eased(qint64 now, qint64 begin) {
  static const QEasingCurve curve(QEasingCurve::OutCubic);
  const double t = std::clamp(double(now - begin) / KeyboardHandler::kDurationMs, 0.0, 1.0);
  return t < 1.0 ? curve.valueForProgress(t) : 1.0;
}

}  // namespace

bool KeyboardHandler::keyPress(const QKeyEvent& event) {
  if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  const QSizeF view = m_target.viewSize();
  const double across = view.width() * kPanFraction, down = view.height() * kPanFraction;
  switch (event.key()) {
    case Qt::Key_Left: glide({-across, 0}, 0.0); return true;
    case Qt::Key_Right: glide({across, 0}, 0.0); return true;
    case Qt::Key_Up: glide({0, -down}, 0.0); return true;
    case Qt::Key_Down: glide({0, down}, 0.0); return true;
    // "=" shares its key with "+" on most layouts.
    case Qt::Key_Plus:
    case Qt::Key_Equal: glide({}, 1.0); return true;
    case Qt::Key_Minus: glide({}, -1.0); return true;
    // As a tap at the centre of the view, so that a keyboard alone can choose on the map.
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      if (!event.isAutoRepeat()) m_target.reportTap(QPointF(view.width() / 2.0, view.height() / 2.0));
      return true;
    default: return false;
  }
}

void KeyboardHandler::glide(QPointF step, double levels) {
  const Camera start = m_target.camera();
  const QSizeF view = m_target.viewSize();
  const QPointF centre(view.width() / 2.0, view.height() / 2.0);
  // The point `step` away from the centre glides to the centre while the zoom changes about it.
  const GeoPoint goal = MapTransform(start, view).screenToGeo(centre + step);
  const qint64 begin = m_target.clock().nowMs();
  GestureTarget& target = m_target;
  target.animate([&target, start, goal, centre, step, levels, begin](qint64 now) {
    const double progress = eased(now, begin);
    target.moveCamera(MapTransform::placing(goal, centre + step * (1.0 - progress),
                                            start.zoom + levels * progress, start.rotation,
                                            target.viewSize()));
    return progress < 1.0;
  });
}
