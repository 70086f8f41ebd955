#pragma once

#include <QAbstractButton>
#include <QColor>

// Round 40-px Material icon button with hover and press state layers. It shows either a named
// icon glyph or any content widget (such as the menu-to-close icon), centred. Set the tooltip
// with setToolTip().
class IconButton : public QAbstractButton {
  Q_OBJECT

 public:
  explicit IconButton(const QString& glyph, int iconSize = 24, QWidget* parent = nullptr);
  explicit IconButton(QWidget* content, QWidget* parent = nullptr);

  QWidget* content() const { return content_; }
  // Colour of the glyph and of the state layers; defaults to the theme's onSurfaceVariant.
  void setForeground(const QColor& color);
  QColor foreground() const { return foreground_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QWidget* content_;
  QColor foreground_;
  bool hovered_ = false;
};
