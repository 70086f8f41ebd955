#pragma once

#include <QColor>
#include <QWidget>

class Ticker;

// Indeterminate circular progress indicator: a growing and shrinking arc that turns, animated
// only while visible.
class CircularProgressIndicator : public QWidget {
  Q_OBJECT

 public:
  explicit CircularProgressIndicator(QWidget* parent = nullptr);

  // Phase of the animation in milliseconds since it became visible.
  qint64 elapsedMs() const { return elapsed_; }
  bool isAnimating() const;

  QSize sizeHint() const override { return {36, 36}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  Ticker* ticker_;
  qint64 elapsed_ = 0;
};
