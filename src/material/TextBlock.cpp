#include "material/TextBlock.h"

#include "material/Accessible.h"
#include "material/Theme.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QPainter>
#include <QTextBoundaryFinder>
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

// The layout may break lines wherever Unicode allows (after a slash or a hyphen too); a word
// joiner at every such place that does not follow white space leaves only breaks between words.
QString wrapsAtSpacesOnly(const QString& text) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
  QString out;
  out.reserve(text.size());
  qsizetype from = 0;
  for (qsizetype at = finder.toNextBoundary(); at > 0 && at < text.size(); at = finder.toNextBoundary()) {
    out += QStringView(text).mid(from, at - from);
    from = at;
    if (!text.at(at - 1).isSpace()) out += QChar(0x2060);
  }
  out += QStringView(text).mid(from);
  return out;
}

QString forWrapping(const QString& text) { return wrapsAtSpacesOnly(forLayout(text)); }

QString oneLine(const QString& text) {
  QString out = forLayout(text);
  out.replace(QChar::LineSeparator, QChar(' '));
  return out;
}

QTextOption wrapOption() {
  QTextOption option(Qt::AlignLeft);
  option.setWrapMode(QTextOption::WordWrap);
  return option;
}

// Static text that reads as the whole text, whatever part of it is shown.
class TextBlockAccessible : public QAccessibleWidget {
 public:
  explicit TextBlockAccessible(TextBlock* block) : QAccessibleWidget(block, QAccessible::StaticText) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
      return static_cast<const TextBlock*>(widget())->text();
    return QAccessibleWidget::text(t);
  }
};

}  // namespace

TextBlock::TextBlock(const QString& text, QWidget* parent)
    : QWidget(parent), text_(text), color_(Theme::color(Theme::current().scheme().onSurface)) {
  registerAccessible<TextBlock, TextBlockAccessible>();
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void TextBlock::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  invalidate();
  QAccessibleEvent event(this, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&event);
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
  widestWord_ = -1;
  updateGeometry();
  update();
}

void TextBlock::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) invalidate();
  QWidget::changeEvent(event);
}

const QTextLayout& TextBlock::layoutFor(int width) const {
  if (layout_ && layoutWidth_ == width) return *layout_;
  layout_ = std::make_unique<QTextLayout>(forWrapping(text_), font());
  layoutWidth_ = width;
  layout_->setTextOption(wrapOption());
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

int TextBlock::widestWordWidth() const {
  if (widestWord_ >= 0) return widestWord_;
  // Laid out at no width, every line holds exactly one unbreakable run.
  QTextLayout layout(forWrapping(text_), font());
  layout.setTextOption(wrapOption());
  double widest = 0.0;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(0.0);
    widest = qMax(widest, line.naturalTextWidth());
  }
  layout.endLayout();
  widestWord_ = int(std::ceil(widest - 1e-6));
  return widestWord_;
}

QSize TextBlock::minimumSizeHint() const {
  const int oneLineHeight = int(std::ceil(lineHeight() - 1e-6));
  if (overflow_ == Overflow::ellipsis) return {0, oneLineHeight};
  return {widestWordWidth(), oneLineHeight};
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
