#include "material/FrameClock.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

namespace {

// Frames from a precise 16 ms timer, running only while someone listens.
class TimerClock : public FrameClock {
 public:
  TimerClock() {
    elapsed_.start();
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(16);
    connect(&timer_, &QTimer::timeout, this, &FrameClock::frame);
  }
  qint64 nowMs() const override { return elapsed_.elapsed(); }

 protected:
  void listeningChanged(bool listening) override {
    if (listening)
      timer_.start();
    else
      timer_.stop();
  }

 private:
  QElapsedTimer elapsed_;
  QTimer timer_;
};

QPointer<FrameClock>& chosen() {
  static QPointer<FrameClock> clock;
  return clock;
}

}  // namespace

FrameClock* FrameClock::current() {
  if (chosen()) return chosen();
  static TimerClock* real = new TimerClock;
  return real;
}

void FrameClock::setCurrent(FrameClock* clock) { chosen() = clock; }

void FrameClock::addListener() {
  if (++listeners_ == 1) listeningChanged(true);
}

void FrameClock::removeListener() {
  if (listeners_ > 0 && --listeners_ == 0) listeningChanged(false);
}

ManualClock::ManualClock(QObject* parent) : FrameClock(parent) {}

ManualClock::~ManualClock() {
  if (chosen() == this) setCurrent(nullptr);
}

void ManualClock::advance(qint64 ms, qint64 frameMs) {
  const qint64 step = qMax<qint64>(1, frameMs);
  while (ms > 0) {
    const qint64 d = qMin(step, ms);
    now_ += d;
    ms -= d;
    emit frame();
  }
}
