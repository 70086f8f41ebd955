#pragma once

#include "map/MapClock.h"

#include <QPointer>

#include <algorithm>
#include <vector>

// A clock that only moves when the test says so; callbacks run as their time comes.
class ManualClock final : public MapClock {
 public:
  qint64 nowMs() const override { return m_now; }

  void callLater(int ms, QObject* context, std::function<void()> fn) override {
    m_pending.push_back({m_now + ms, ms, m_nextOrder++, context, std::move(fn)});
  }

  // Moves time forward, running each callback that falls due, in time order.
  void advance(qint64 ms) {
    const qint64 end = m_now + ms;
    for (;;) {
      auto next = std::min_element(m_pending.begin(), m_pending.end(), [](const auto& a, const auto& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
      });
      if (next == m_pending.end() || next->due > end) break;
      Pending p = std::move(*next);
      m_pending.erase(next);
      m_now = p.due;
      if (p.context) p.fn();
    }
    m_now = end;
  }

  // Delays asked for by callbacks still waiting whose context is alive.
  std::vector<int> pendingDelays() const {
    std::vector<int> delays;
    for (const Pending& p : m_pending) {
      if (p.context) delays.push_back(p.delay);
    }
    return delays;
  }

 private:
  struct Pending {
    qint64 due;
    int delay;
    quint64 order;
    QPointer<QObject> context;
    std::function<void()> fn;
  };

  qint64 m_now = 1000;
  quint64 m_nextOrder = 0;
  std::vector<Pending> m_pending;
};
