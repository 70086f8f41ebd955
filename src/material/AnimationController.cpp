#include "material/AnimationController.h"

#include "material/Ticker.h"

#include <algorithm>
#include <cmath>

AnimationController::AnimationController(std::chrono::milliseconds duration, QObject* parent,
                                         Clock* clock)
    : QObject(parent), duration_(std::max(duration, std::chrono::milliseconds(0))),
      ticker_(new Ticker(this, clock)) {
  connect(ticker_, &Ticker::tick, this, &AnimationController::onTick);
}

AnimationController::~AnimationController() = default;

void AnimationController::setValue(double value) {
  if (disposed_) return;
  ticker_->stop();
  repeating_ = false;
  assign(std::clamp(std::isnan(value) ? 0.0 : value, 0.0, 1.0));
}

void AnimationController::forward() {
  repeating_ = false;
  runTo(1.0);
}

void AnimationController::reverse() {
  repeating_ = false;
  runTo(0.0);
}

void AnimationController::repeat() {
  if (disposed_) return;
  repeating_ = true;
  assign(0.0);
  runTo(1.0);
}

void AnimationController::stop() {
  ticker_->stop();
  repeating_ = false;
}

bool AnimationController::isAnimating() const { return ticker_->isActive(); }

void AnimationController::dispose() {
  if (disposed_) return;
  stop();
  disposed_ = true;
}

void AnimationController::runTo(double target) {
  if (disposed_) return;
  ticker_->stop();
  from_ = value_;
  target_ = target;
  if (value_ == target || duration_.count() == 0) {
    assign(target);
    emit completed();
    return;
  }
  ticker_->start();
}

void AnimationController::onTick(qint64 elapsedMs) {
  const double span = std::abs(target_ - from_);
  const double step = double(elapsedMs) / double(duration_.count());
  if (step < span) {
    assign(from_ + (target_ > from_ ? step : -step));
    return;
  }
  ticker_->stop();
  assign(target_);
  if (repeating_) {
    assign(0.0);
    runTo(1.0);
    return;
  }
  emit completed();
}

void AnimationController::assign(double value) {
  if (value == value_) return;
  value_ = value;
  emit valueChanged(value_);
}
