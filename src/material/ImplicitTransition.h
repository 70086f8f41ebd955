#pragma once

#include "material/AnimationController.h"

#include <QColor>
#include <QEasingCurve>
#include <QObject>
#include <QPointF>

#include <chrono>

// Untyped part of an implicit transition: the timing and the change notification.
class TransitionTiming : public QObject {
  Q_OBJECT

 public:
  TransitionTiming(std::chrono::milliseconds duration, const QEasingCurve& curve,
                   QObject* parent = nullptr);

  bool isRunning() const { return controller_.isAnimating(); }

 signals:
  // After every change of the shown value.
  void changed();

 protected:
  void restart();
  void finish();
  double progress() const;

 private:
  AnimationController controller_;
  QEasingCurve curve_;
};

namespace transition {
double lerp(double a, double b, double t);
QPointF lerp(const QPointF& a, const QPointF& b, double t);
// Channel by channel in non-premultiplied ARGB.
QColor lerp(const QColor& a, const QColor& b, double t);
}  // namespace transition

// Shows a value that follows its target: a change of target starts a transition from the value
// shown at that moment to the new target, over the full duration.
template <typename T>
class ImplicitTransition : public TransitionTiming {
 public:
  ImplicitTransition(const T& initial, std::chrono::milliseconds duration, const QEasingCurve& curve,
                     QObject* parent = nullptr)
      : TransitionTiming(duration, curve, parent), from_(initial), to_(initial) {}

  T value() const { return transition::lerp(from_, to_, progress()); }
  T target() const { return to_; }

  void setTarget(const T& target) {
    if (target == to_) return;
    from_ = value();
    to_ = target;
    restart();
  }
  // Shows `target` at once, without a transition.
  void jumpTo(const T& target) {
    from_ = target;
    to_ = target;
    finish();
  }

 private:
  T from_;
  T to_;
};

using OpacityTransition = ImplicitTransition<double>;
using OffsetTransition = ImplicitTransition<QPointF>;
using ColorTransition = ImplicitTransition<QColor>;
