#pragma once

#include <QElapsedTimer>
#include <QObject>

#include <functional>

// Time as the map sees it: retry waits, fades and animations all read this, so tests can step it.
class MapClock {
 public:
  virtual ~MapClock() = default;
  virtual qint64 nowMs() const = 0;
  // Runs `fn` once after `ms`, unless `context` is destroyed first.
  virtual void callLater(int ms, QObject* context, std::function<void()> fn) = 0;
};

class SystemClock final : public MapClock {
 public:
  SystemClock();
  qint64 nowMs() const override;
  void callLater(int ms, QObject* context, std::function<void()> fn) override;

 private:
  QElapsedTimer m_timer;
};
