#pragma once

#include <QColor>
#include <QObject>

class QPainter;
class QRectF;
class QWidget;

// The Material focus indicator of one control: shown while the control holds focus that came
// from the keyboard (Tab, Backtab or a shortcut), never after a click. The control paints it with
// paint() and is repainted when it appears or goes.
class FocusIndicator : public QObject {
  Q_OBJECT

 public:
  explicit FocusIndicator(QWidget* control);

  bool isShown() const { return shown_; }
  // paintRing() while shown, nothing while hidden.
  void paint(QPainter& painter, const QRectF& box, double radius, QColor color = {}) const;
  // A focus state layer over `box` and a 3-px ring just inside it, in `color` (the theme's
  // secondary colour when invalid).
  static void paintRing(QPainter& painter, const QRectF& box, double radius, QColor color = {});
  // The ring alone, for a control as large as a map, which a state layer would tint all over.
  static void paintOutline(QPainter& painter, const QRectF& box, double radius, QColor color = {});

  static bool isKeyboardReason(Qt::FocusReason reason);
  // The indicator of `widget`, or nullptr when it has none.
  static const FocusIndicator* of(const QWidget* widget);
  // The reason for moving focus on from `from`: a shortcut when `from` shows its indicator, so
  // focus moved by a key stays visible, and a plain move otherwise.
  static Qt::FocusReason reasonFrom(const QWidget* from);

 signals:
  void shownChanged(bool shown);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setShown(bool shown);

  QWidget* control_;
  bool shown_ = false;
};
