#include "material/IconButton.h"

#include "material/Icons.h"
#include "material/Theme.h"

#include <QPainter>

namespace {
constexpr int kSide = 40;
constexpr double kHoverOpacity = 0.08;
constexpr double kPressOpacity = 0.10;
}  // namespace

IconButton::IconButton(const QString& glyph, int iconSize, QWidget* parent)
    : IconButton(new IconWidget(glyph, iconSize), parent) {}

IconButton::IconButton(QWidget* content, QWidget* parent)
    : QAbstractButton(parent), content_(content),
      foreground_(Theme::color(Theme::current().scheme().onSurfaceVariant)) {
  content_->setParent(this);
  content_->setAttribute(Qt::WA_TransparentForMouseEvents);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  setForeground(foreground_);
}

void IconButton::setForeground(const QColor& color) {
  foreground_ = color;
  // The content takes the colour through a "color" property when it has one.
  content_->setProperty("color", color);
  update();
}

QSize IconButton::sizeHint() const {
  const QSize inner = content_->sizeHint();
  return {qMax(kSide, inner.width() + 16), qMax(kSide, inner.height() + 16)};
}

void IconButton::resizeEvent(QResizeEvent*) {
  const QSize inner = content_->sizeHint();
  content_->setGeometry(QRect(QPoint((width() - inner.width()) / 2, (height() - inner.height()) / 2),
                              inner));
}

void IconButton::enterEvent(QEnterEvent*) {
  hovered_ = true;
  update();
}

void IconButton::leaveEvent(QEvent*) {
  hovered_ = false;
  update();
}

void IconButton::paintEvent(QPaintEvent*) {
  const double opacity = isDown() ? kPressOpacity : hovered_ ? kHoverOpacity : 0.0;
  if (opacity == 0.0) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor layer = foreground_;
  layer.setAlphaF(float(opacity));
  painter.setPen(Qt::NoPen);
  painter.setBrush(layer);
  const int side = qMin(width(), height());
  painter.drawEllipse(QRectF((width() - side) / 2.0, (height() - side) / 2.0, side, side));
}
