#pragma once

#include <QColor>
#include <QString>
#include <QTextLayout>
#include <QWidget>

#include <memory>

// Plain text with a fixed line height (never markup): either wrapped over as many lines as it
// needs, or kept on one line and cut with an ellipsis. Wrapping breaks only at white space, never
// inside a word or a figure, not even after a slash or a hyphen, and the block asks its layout for at least the width of its
// widest word. Each line's glyphs are centred in its line box, so extra line height is shared
// above and below. Assistive technology reads the whole text as static text.
class TextBlock : public QWidget {
  Q_OBJECT

 public:
  enum class Overflow { wrap, ellipsis };

  explicit TextBlock(const QString& text = {}, QWidget* parent = nullptr);

  QString text() const { return text_; }
  void setText(const QString& text);
  Overflow overflow() const { return overflow_; }
  void setOverflow(Overflow overflow);
  // Height of one line in logical pixels; 0 uses the font's own line spacing.
  void setLineHeight(double pixels);
  double lineHeight() const;
  QColor color() const { return color_; }
  void setColor(const QColor& color);

  // Lines the text takes at `width` (1 for the ellipsis mode, 0 for empty text).
  int lineCount(int width) const;
  // The text drawn on the single line of the ellipsis mode at the current width.
  QString shownText() const;
  // Width of the widest run of text that wrapping never breaks.
  int widestWordWidth() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return overflow_ == Overflow::wrap; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // The wrapped layout at `width`, laid out once per width and font.
  const QTextLayout& layoutFor(int width) const;
  void invalidate();

  QString text_;
  Overflow overflow_ = Overflow::wrap;
  double lineHeight_ = 0.0;
  QColor color_;
  mutable std::unique_ptr<QTextLayout> layout_;
  mutable int layoutWidth_ = -1;
  mutable int widestWord_ = -1;
};
