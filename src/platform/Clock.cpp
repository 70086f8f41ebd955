// Time for everything that moves or waits: animation frames, delays and deadlines read one clock.
#include "platform/Clock.h"

#include <QPointer>

namespace {

QPointer<Clock>& installed() {
  static QPointer<Clock> clock;
  return clock;
}

}  // namespace

void Clock::addListener() {
  if (++listeners_ == 1) listeningChanged(true);
}

void Clock::removeListener() {
  if (listeners_ > 0 && --listeners_ == 0) listeningChanged(false);
}

Clock& Clock::current() {
  if (installed()) return *installed();
  static SystemClock* system = new SystemClock;
  return *system;
}

void Clock::setCurrent(Clock* clock) { installed() = clock; }

SystemClock::SystemClock(QObject* parent) : Clock(parent) {
  elapsed_.start();
  frames_.setTimerType(Qt::PreciseTimer);
  frames_.setInterval(16);
  connect(&frames_, &QTimer::timeout, this, &Clock::frame);
}

void SystemClock::callLater(int ms, QObject* context, std::function<void()> fn) {
  QTimer::singleShot(ms, context, std::move(fn));
}

void SystemClock::listeningChanged(bool listening) {
  if (listening) {
    frames_.start();
  } else {
    frames_.stop();
  }
}
