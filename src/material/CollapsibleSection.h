#pragma once

#include <QWidget>

class AnimationController;
class IconWidget;
class QLabel;

// A header line (leading icon, title, expand indicator at the end) over a body. A click on the
// header toggles the body with an animation and reports the new value. No divider lines.
class CollapsibleSection : public QWidget {
  Q_OBJECT

 public:
  CollapsibleSection(const QString& iconName, const QString& title, QWidget* parent = nullptr);

  // Takes ownership; replaces any previous body.
  void setBody(QWidget* body);
  QWidget* body() const { return body_; }

  bool isExpanded() const { return expanded_; }
  // Sets the state at once, without animation and without a signal.
  void setExpanded(bool expanded);
  void toggle();

  void setIconSize(int pixelSize);
  void setTitleFont(const QFont& font);
  QWidget* header() const { return header_; }
  QLabel* titleLabel() const { return title_; }
  AnimationController* animation() const { return animation_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 signals:
  void expandedChanged(bool expanded);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void onAnimation(double value);
  int bodyHeight(int width) const;
  double shownFraction() const;

  QWidget* header_;
  IconWidget* icon_;
  QLabel* title_;
  IconWidget* indicator_;
  QWidget* body_ = nullptr;
  AnimationController* animation_;
  bool expanded_ = false;
};
