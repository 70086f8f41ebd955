#pragma once

#include <QObject>
#include <QPointer>

#include "platform/Clock.h"

// Calls back on every frame while started, with the time elapsed since start().
class Ticker : public QObject {
  Q_OBJECT

 public:
  // Ticks on `clock`, or on the clock that is current at construction.
  explicit Ticker(QObject* parent = nullptr, Clock* clock = nullptr);
  ~Ticker() override;

  void start();
  void stop();
  bool isActive() const { return active_; }

 signals:
  void tick(qint64 elapsedMs);

 private:
  void onFrame();

  QPointer<Clock> clock_;
  qint64 startMs_ = 0;
  bool active_ = false;
};
