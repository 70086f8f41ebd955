#pragma once

#include <QObject>

// Source of display frames for animations. The real clock ticks about every 16 ms while anyone
// listens; tests install a ManualClock and advance time by hand.
class FrameClock : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  virtual qint64 nowMs() const = 0;

  // Tickers created from now on use `clock`; nullptr restores the real clock.
  static FrameClock* current();
  static void setCurrent(FrameClock* clock);

  void addListener();
  void removeListener();

 signals:
  void frame();

 protected:
  virtual void listeningChanged(bool listening) = 0;

 private:
  int listeners_ = 0;
};

// Controllable clock: time moves only by advance(), which delivers one frame per step.
class ManualClock : public FrameClock {
  Q_OBJECT

 public:
  explicit ManualClock(QObject* parent = nullptr);
  ~ManualClock() override;

  qint64 nowMs() const override { return now_; }
  // Moves time forward in frames of at most `frameMs`, delivering a frame after each.
  void advance(qint64 ms, qint64 frameMs = 16);

 protected:
  void listeningChanged(bool) override {}

 private:
  qint64 now_ = 0;
};
