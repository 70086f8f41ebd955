#include "map/MapClock.h"

#include <QTimer>

SystemClock::SystemClock() { m_timer.start(); }

qint64 SystemClock::nowMs() const { return m_timer.elapsed(); }

void SystemClock::callLater(int ms, QObject* context, std::function<void()> fn) {
  QTimer::singleShot(ms, context, std::move(fn));
}
