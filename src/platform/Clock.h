// Time for everything that moves or waits: animation frames, delays and deadlines read one clock.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

// A source of time and of display frames. The screen hands its clock to the map and to the
// animations it creates, so a test can step all of them together.
class Clock : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  virtual qint64 nowMs() const = 0;
  // Runs `fn` once after `ms`, unless `context` is destroyed first.
  virtual void callLater(int ms, QObject* context, std::function<void()> fn) = 0;

  // frame() is emitted, about every 16 ms, while anyone listens.
  void addListener();
  void removeListener();

  // The clock of whatever is made without one: the system clock unless another is installed;
  // nullptr restores the system clock.
  static Clock& current();
  static void setCurrent(Clock* clock);

 signals:
  void frame();

 protected:
  virtual void listeningChanged(bool listening) = 0;

 private:
  int listeners_ = 0;
};

// Wall time, with frames from a precise 16 ms timer that runs only while someone listens.
class SystemClock final : public Clock {
  Q_OBJECT

 public:
  explicit SystemClock(QObject* parent = nullptr);

  qint64 nowMs() const override { return elapsed_.elapsed(); }
  void callLater(int ms, QObject* context, std::function<void()> fn) override;

 protected:
  void listeningChanged(bool listening) override;

 private:
  QElapsedTimer elapsed_;
  QTimer frames_;
};
