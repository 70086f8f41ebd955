#pragma once

#include <QObject>

#include <chrono>

class Clock;
class Ticker;

// A value from 0 to 1, starting at 0, run toward 1 (forward) or 0 (reverse) at a constant rate on
// every frame: a run over the whole range takes duration(), a partial run its share.
class AnimationController : public QObject {
  Q_OBJECT

 public:
  // Runs on `clock`, or on the clock that is current at construction.
  explicit AnimationController(std::chrono::milliseconds duration, QObject* parent = nullptr,
                               Clock* clock = nullptr);
  ~AnimationController() override;

  double value() const { return value_; }
  // Stops any run and jumps to `value` (clamped to 0..1).
  void setValue(double value);
  std::chrono::milliseconds duration() const { return duration_; }

  void forward();
  void reverse();
  // Runs forward from 0 over and over until stopped.
  void repeat();
  void stop();
  bool isAnimating() const;

  // Stops for good: later calls change nothing and no signal is sent any more.
  void dispose();
  bool isDisposed() const { return disposed_; }

 signals:
  // After every change of value.
  void valueChanged(double value);
  // A forward or reverse run reached its end.
  void completed();

 private:
  void runTo(double target);
  void onTick(qint64 elapsedMs);
  void assign(double value);

  std::chrono::milliseconds duration_;
  Ticker* ticker_;
  double value_ = 0.0;
  double from_ = 0.0;
  double target_ = 0.0;
  bool repeating_ = false;
  bool disposed_ = false;
};
