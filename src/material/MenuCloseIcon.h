#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

class AnimationController;

// The menu glyph (three bars) at progress 0 morphing into a close cross at progress 1.
class MenuCloseIcon : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QColor color READ color WRITE setColor)

 public:
  explicit MenuCloseIcon(QWidget* parent = nullptr);

  // Follows the controller's value from now on.
  void setController(AnimationController* controller);
  double progress() const { return progress_; }
  void setProgress(double progress);
  void setColor(const QColor& color);
  QColor color() const { return color_; }

  QSize sizeHint() const override { return {24, 24}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPointer<AnimationController> controller_;
  double progress_ = 0.0;
  QColor color_;
};
