#include "material/Curves.h"

#include <QPointF>

namespace {

QEasingCurve cubic(double x1, double y1, double x2, double y2) {
  QEasingCurve curve(QEasingCurve::BezierSpline);
  curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1.0, 1.0));
  return curve;
}

}  // namespace

namespace curves {

QEasingCurve linear() { return QEasingCurve(QEasingCurve::Linear); }
QEasingCurve easeIn() { return cubic(0.42, 0.0, 1.0, 1.0); }
QEasingCurve easeOut() { return cubic(0.0, 0.0, 0.58, 1.0); }
QEasingCurve easeOutCubic() { return cubic(0.215, 0.61, 0.355, 1.0); }

}  // namespace curves
