#pragma once

#include "material/StateButton.h"

#include <QWidget>

class AnimationController;
class IconWidget;
class QLabel;

// The clickable header line of a section, with hover and press state layers and a focus
// indicator. One stop in the Tab order; Space, Enter and Return press it.
class SectionHeader : public StateButton {
  Q_OBJECT

 public:
  explicit SectionHeader(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A header line (leading icon, title, expand indicator at the end) over a body. A click on the
// header, or its key, toggles the body with an animation and reports the new value. No divider
// lines. The header reads as a button named by the title, expandable and expanded or not.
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
  SectionHeader* header() const { return header_; }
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

  SectionHeader* header_;
  IconWidget* icon_;
  QLabel* title_;
  IconWidget* indicator_;
  QWidget* body_ = nullptr;
  AnimationController* animation_;
  bool expanded_ = false;
};
