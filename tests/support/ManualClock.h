#pragma once

#include "platform/Clock.h"

#include <QPointer>

#include <algorithm>
#include <vector>

// A clock that moves only when the test says so. advance() steps time in frames, delivering a
// frame after each step and running every callback at its own due time, in time order.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(QObject* parent = nullptr) : Clock(parent) {}
  ~ManualClock() override {
    if (&Clock::current() == this) Clock::setCurrent(nullptr);
  }

  // Each reading first moves time on by the reading cost, as work done between two readings would.
  qint64 nowMs() const override {
    if (m_readingCost != 0) m_now += m_readingCost;
    return m_now;
  }
  // 0, the default, leaves time still between advances.
  void setReadingCost(qint64 ms) { m_readingCost = ms; }

  void callLater(int ms, QObject* context, std::function<void()> fn) override {
    m_pending.push_back({m_now + ms, ms, m_nextOrder++, context, std::move(fn)});
  }

  // Moves time forward by `ms` in steps of at most `frameMs`.
  void advance(qint64 ms, qint64 frameMs = 16) {
    const qint64 end = m_now + ms;
    const qint64 step = std::max<qint64>(1, frameMs);
    while (m_now < end) {
      const qint64 frameAt = std::min(end, m_now + step);
      runDue(frameAt);
      m_now = frameAt;
      emit frame();
    }
    runDue(end);
  }

  // Delays asked for by callbacks still waiting whose context is alive.
  std::vector<int> pendingDelays() const {
    std::vector<int> delays;
    for (const Pending& p : m_pending) {
      if (p.context) delays.push_back(p.delay);
    }
    return delays;
  }

 protected:
  void listeningChanged(bool) override {}

 private:
  struct Pending {
    qint64 due;
    int delay;
    quint64 order;
    QPointer<QObject> context;
    std::function<void()> fn;
  };

  // Runs, in time order, the callbacks due by `until`, including those they add.
  void runDue(qint64 until) {
    for (;;) {
      auto next = std::min_element(m_pending.begin(), m_pending.end(), [](const auto& a, const auto& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
      });
      if (next == m_pending.end() || next->due > until) break;
      Pending p = std::move(*next);
      m_pending.erase(next);
      m_now = std::max(m_now, p.due);
      if (p.context) p.fn();
    }
  }

  mutable qint64 m_now = 1000;
  qint64 m_readingCost = 0;
  quint64 m_nextOrder = 0;
  std::vector<Pending> m_pending;
};
