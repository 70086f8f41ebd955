#include "material/IconButton.h"

#include "material/FocusIndicator.h"
#include "material/Icons.h"
#include "material/Theme.h"

#include <QEvent>
#include <QPainter>

namespace {
constexpr int kSide = 40;
}  // namespace

IconButton::IconButton(const QString& glyph, int iconSize, QWidget* parent)
    : IconButton(new IconWidget(glyph, iconSize), parent) {}

IconButton::IconButton(QWidget* content, QWidget* parent)
    : StateButton(parent), content_(content),
      foreground_(Theme::color(Theme::current().scheme().onSurfaceVariant)) {
  content_->setParent(this);
  content_->setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::TabFocus);
  setForeground(foreground_);
}

void IconButton::setForeground(const QColor& color) {
  foreground_ = color;
  // The content takes the colour through a "color" property when it has one.
  content_->setProperty("color", color);
  update();
}

void IconButton::setFocusColor(const QColor& color) {
  focusColor_ = color;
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

bool IconButton::event(QEvent* event) {
  // The tooltip names the button for assistive technology too.
  if (event->type() == QEvent::ToolTipChange) setAccessibleName(toolTip());
  return StateButton::event(event);
}

void IconButton::paintEvent(QPaintEvent*) {
  const double opacity = stateLayerOpacity();
  const int side = qMin(width(), height());
  const QRectF circle((width() - side) / 2.0, (height() - side) / 2.0, side, side);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (opacity > 0.0) {
    QColor layer = foreground_;
    layer.setAlphaF(float(opacity));
    painter.setPen(Qt::NoPen);
    painter.setBrush(layer);
    painter.drawEllipse(circle);
  }
  focusIndicator().paint(painter, circle, side / 2.0, focusColor_);
}
