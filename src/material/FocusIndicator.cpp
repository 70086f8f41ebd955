#include "material/FocusIndicator.h"

#include "material/Theme.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QWidget>

namespace {
constexpr double kRingWidth = 3.0;
constexpr double kLayerOpacity = 0.10;
}  // namespace

FocusIndicator::FocusIndicator(QWidget* control) : QObject(control), control_(control) {
  setObjectName(QStringLiteral("focusIndicator"));
  control_->installEventFilter(this);
}

bool FocusIndicator::isKeyboardReason(Qt::FocusReason reason) {
  return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
         reason == Qt::ShortcutFocusReason;
}

const FocusIndicator* FocusIndicator::of(const QWidget* widget) {
  return widget ? widget->findChild<FocusIndicator*>(QStringLiteral("focusIndicator"),
                                                    Qt::FindDirectChildrenOnly)
                : nullptr;
}

Qt::FocusReason FocusIndicator::reasonFrom(const QWidget* from) {
  const FocusIndicator* indicator = of(from);
  return indicator && indicator->isShown() ? Qt::ShortcutFocusReason : Qt::OtherFocusReason;
}

bool FocusIndicator::eventFilter(QObject* watched, QEvent* event) {
  if (watched == control_) {
    if (event->type() == QEvent::FocusIn) {
      setShown(isKeyboardReason(static_cast<QFocusEvent*>(event)->reason()));
    } else if (event->type() == QEvent::FocusOut) {
      setShown(false);
    } else if (event->type() == QEvent::KeyPress) {
      // Tab on the only stop keeps the focus where it is, with no focus event: still a key.
      const int key = static_cast<QKeyEvent*>(event)->key();
      if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && control_->hasFocus()) setShown(true);
    }
  }
  return QObject::eventFilter(watched, event);
}

void FocusIndicator::setShown(bool shown) {
  if (shown == shown_) return;
  shown_ = shown;
  control_->update();
  emit shownChanged(shown);
}

void FocusIndicator::paint(QPainter& painter, const QRectF& box, double radius, QColor color) const {
  if (shown_) paintRing(painter, box, radius, color);
}

void FocusIndicator::paintRing(QPainter& painter, const QRectF& box, double radius, QColor color) {
  if (!color.isValid()) color = Theme::color(Theme::current().scheme().secondary);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  QColor layer = color;
  layer.setAlphaF(float(kLayerOpacity));
  painter.setPen(Qt::NoPen);
  painter.setBrush(layer);
  painter.drawRoundedRect(box, radius, radius);
  painter.restore();
  paintOutline(painter, box, radius, color);
}

void FocusIndicator::paintOutline(QPainter& painter, const QRectF& box, double radius, QColor color) {
  if (!color.isValid()) color = Theme::color(Theme::current().scheme().secondary);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const double inset = kRingWidth / 2.0;
  const QRectF ring = box.adjusted(inset, inset, -inset, -inset);
  const double ringRadius = qMax(0.0, radius - inset);
  painter.setPen(QPen(color, kRingWidth));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(ring, ringRadius, ringRadius);
  painter.restore();
}
