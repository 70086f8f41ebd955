#pragma once

#include "material/StateButton.h"

#include <QColor>

// Round 40-px Material icon button with hover and press state layers and a focus indicator. It
// shows either a named icon glyph or any content widget (such as the menu-to-close icon),
// centred. Set the tooltip with setToolTip(); it is also the button's accessible name. Space,
// Enter and Return press it.
class IconButton : public StateButton {
  Q_OBJECT

 public:
  explicit IconButton(const QString& glyph, int iconSize = 24, QWidget* parent = nullptr);
  explicit IconButton(QWidget* content, QWidget* parent = nullptr);

  QWidget* content() const { return content_; }
  // Colour of the glyph and of the state layers; defaults to the theme's onSurfaceVariant.
  void setForeground(const QColor& color);
  QColor foreground() const { return foreground_; }
  // Colour of the focus indicator; defaults to the theme's secondary colour.
  void setFocusColor(const QColor& color);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QWidget* content_;
  QColor foreground_;
  QColor focusColor_;
};
