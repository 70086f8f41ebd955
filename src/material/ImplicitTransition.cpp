#include "material/ImplicitTransition.h"

#include <algorithm>
#include <cmath>

TransitionTiming::TransitionTiming(std::chrono::milliseconds duration, const QEasingCurve& curve,
                                   QObject* parent)
    : QObject(parent), controller_(duration), curve_(curve) {
  controller_.setValue(1.0);
  connect(&controller_, &AnimationController::valueChanged, this, &TransitionTiming::changed);
}

void TransitionTiming::restart() {
  controller_.setValue(0.0);
  controller_.forward();
  emit changed();
}

void TransitionTiming::finish() {
  controller_.setValue(1.0);
  emit changed();
}

double TransitionTiming::progress() const { return curve_.valueForProgress(controller_.value()); }

namespace transition {

double lerp(double a, double b, double t) { return a + (b - a) * t; }

QPointF lerp(const QPointF& a, const QPointF& b, double t) { return a + (b - a) * t; }

QColor lerp(const QColor& a, const QColor& b, double t) {
  const auto channel = [t](int x, int y) {
    return std::clamp(int(std::lround(x + (y - x) * t)), 0, 255);
  };
  const QRgb p = a.rgba();
  const QRgb q = b.rgba();
  return QColor(channel(qRed(p), qRed(q)), channel(qGreen(p), qGreen(q)),
                channel(qBlue(p), qBlue(q)), channel(qAlpha(p), qAlpha(q)));
}

}  // namespace transition
