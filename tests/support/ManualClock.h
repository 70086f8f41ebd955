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

  qint64 nowMs() const override { return m_now; }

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

  qint64 m_now = 1000;
  quint64 m_nextOrder = 0;
  std::vector<Pending> m_pending;
};
