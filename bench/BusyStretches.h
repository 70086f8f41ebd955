#pragma once

#include <benchmark/benchmark.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <functional>
#include <vector>

// The UI thread's busy stretches: from each wake of its event loop to its next wait, on the wall
// clock and on the thread's CPU clock. The longest is the longest the screen could not show a
// new frame. Qt's loop signals a wake before the posted events it handles, but timers and socket
// notifiers run after its wait without one, so the first event delivered after a wait starts a
// stretch too.
class BusyStretches : public QObject {
 public:
  BusyStretches() {
    m_wall.start();
    auto* dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread());
    connect(dispatcher, &QAbstractEventDispatcher::awake, this, [this] { begin(); });
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
      if (!m_busy) return;
      m_busy = false;
      const qint64 end = m_wall.nsecsElapsed();
      wallMs.push_back(double(end - m_wallStart) / 1e6);
      cpuMs.push_back(double(cpuNs() - m_cpuStart) / 1e6);
      endsMs.push_back(double(end) / 1e6);
    });
    QCoreApplication::instance()->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    begin();
    return QObject::eventFilter(watched, event);
  }
  void clear() {
    wallMs.clear();
    cpuMs.clear();
    endsMs.clear();
  }
  // Milliseconds on this tracker's clock.
  double nowMs() const { return double(m_wall.nsecsElapsed()) / 1e6; }
  // Where the stretch that is busy at `ms` ends.
  double endOfStretchAt(double ms) const {
    for (double end : endsMs) {
      if (end >= ms) return end;
    }
    return nowMs();
  }
  double longestWallMs() const { return longest(wallMs); }
  double longestCpuMs() const { return longest(cpuMs); }

  std::vector<double> wallMs;
  std::vector<double> cpuMs;
  std::vector<double> endsMs;

 private:
  void begin() {
    if (m_busy) return;
    m_busy = true;
    m_wallStart = m_wall.nsecsElapsed();
    m_cpuStart = cpuNs();
  }
  static qint64 cpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
  }
  static double longest(const std::vector<double>& v) {
    double most = 0.0;
    for (double x : v) most = x > most ? x : most;
    return most;
  }

  QElapsedTimer m_wall;
  bool m_busy = false;
  qint64 m_wallStart = 0;
  qint64 m_cpuStart = 0;
};

// Runs each of `steps` `intervalMs` apart on the event loop, then waits until `pending` has said no
// for more than `quietMs` on end, timing every busy stretch of the UI thread meanwhile.
inline void runGesture(const std::vector<std::function<void()>>& steps, int intervalMs, int quietMs,
                       const std::function<bool()>& pending, BusyStretches& busy) {
  QEventLoop loop;
  QTimer ticks;
  ticks.setTimerType(Qt::PreciseTimer);
  ticks.setInterval(intervalMs);
  size_t next = 0;
  int quiet = 0;
  QObject::connect(&ticks, &QTimer::timeout, &loop, [&] {
    if (next < steps.size()) {
      steps[next++]();
    } else if (pending()) {
      quiet = 0;
    } else if (++quiet * intervalMs > quietMs) {
      loop.quit();
    }
  });
  busy.clear();
  ticks.start();
  loop.exec();
}

// Each repetition's longest busy stretch, on the wall clock and the CPU clock; reported as the
// longest of all (max_ms) and the median (p50_max_ms).
struct SlowestStretches {
  std::vector<double> wall;
  std::vector<double> cpu;

  void add(const BusyStretches& busy) {
    wall.push_back(busy.longestWallMs());
    cpu.push_back(busy.longestCpuMs());
  }
  void report(benchmark::State& state) {
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    state.counters["max_ms"] = wall.back();
    state.counters["p50_max_ms"] = wall[wall.size() / 2];
    state.counters["cpu_max_ms"] = cpu.back();
    state.counters["cpu_p50_max_ms"] = cpu[cpu.size() / 2];
  }
};
