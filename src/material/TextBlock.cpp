#include "material/TextBlock.h"

#include "material/Theme.h"

#include <QEvent>
#include <QPainter>
#include <QTextOption>

#include <cmath>

namespace {

// Line breaks of plain text become Unicode line separators, which the layout honours; a lone
// carriage return is not a line break.
QString forLayout(const QString& text) {
  QString out = text;
  out.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
  out.replace(QChar('\n'), QChar::LineSeparator);
  return out;
}

QString oneLine(const QString& text) {
  QString out = forLayout(text);
  out.replace(QChar::LineSeparator, QChar(' '));
  return out;
}

}  // namespace

TextBlock::TextBlock(const QString& text, QWidget* parent)
    : QWidget(parent), text_(text), color_(Theme::color(Theme::current().scheme().onSurface)) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void TextBlock::setText(const QString& text) {
  text_ = text;
  invalidate();
}

void TextBlock::setOverflow(Overflow overflow) {
  overflow_ = overflow;
  QSizePolicy policy = sizePolicy();
  policy.setHeightForWidth(overflow == Overflow::wrap);
  setSizePolicy(policy);
  invalidate();
}

void TextBlock::setLineHeight(double pixels) {
  lineHeight_ = pixels;
  invalidate();
}

double TextBlock::lineHeight() const {
  return lineHeight_ > 0.0 ? lineHeight_ : QFontMetricsF(font()).lineSpacing();
}

void TextBlock::setColor(const QColor& color) {
  color_ = color;
  update();
}

void TextBlock::invalidate() {
  layout_.reset();
  layoutWidth_ = -1;
  updateGeometry();
  update();
}

void TextBlock::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) invalidate();
  QWidget::changeEvent(event);
}

const QTextLayout& TextBlock::layoutFor(int width) const {
  if (layout_ && layoutWidth_ == width) return *layout_;
  layout_ = std::make_unique<QTextLayout>(forLayout(text_), font());
  layoutWidth_ = width;
  QTextOption option(Qt::AlignLeft);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout_->setTextOption(option);
  layout_->setCacheEnabled(true);
  const double step = lineHeight();
  layout_->beginLayout();
  for (int i = 0;; ++i) {
    QTextLine line = layout_->createLine();
    if (!line.isValid()) break;
    line.setLineWidth(qMax(1, width));
    line.setPosition(QPointF(0.0, i * step + (step - line.height()) / 2.0));
  }
  layout_->endLayout();
  return *layout_;
}

int TextBlock::lineCount(int width) const {
  if (text_.isEmpty()) return 0;
  if (overflow_ == Overflow::ellipsis) return 1;
  return layoutFor(width).lineCount();
}

int TextBlock::heightForWidth(int width) const {
  const int lines = qMax(1, lineCount(width));
  return int(std::ceil(lines * lineHeight() - 1e-6));
}

QString TextBlock::shownText() const {
  return QFontMetricsF(font()).elidedText(oneLine(text_), Qt::ElideRight, width());
}

QSize TextBlock::sizeHint() const {
  const int natural = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(oneLine(text_))));
  if (overflow_ == Overflow::ellipsis) return {natural, int(std::ceil(lineHeight() - 1e-6))};
  return {natural, heightForWidth(natural)};
}

QSize TextBlock::minimumSizeHint() const {
  const int oneLineHeight = int(std::ceil(lineHeight() - 1e-6));
  if (overflow_ == Overflow::ellipsis) return {0, oneLineHeight};
  // A few characters, or the whole text when it is shorter.
  const int natural = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(oneLine(text_))));
  return {qMin(natural, QFontMetrics(font()).averageCharWidth() * 4), oneLineHeight};
}

void TextBlock::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(color_);
  if (overflow_ == Overflow::ellipsis) {
    const QFontMetricsF metrics(font());
    const double baseline = (lineHeight() - metrics.height()) / 2.0 + metrics.ascent();
    painter.setFont(font());
    painter.drawText(QPointF(0.0, baseline), shownText());
    return;
  }
  layoutFor(width()).draw(&painter, QPointF(0.0, 0.0));
}
