#include "material/StateButton.h"

#include "material/FocusIndicator.h"
#include "material/HoverSync.h"

#include <QKeyEvent>

namespace {
constexpr double kHoverOpacity = 0.08;
constexpr double kPressOpacity = 0.10;
}  // namespace

StateButton::StateButton(QWidget* parent) : QAbstractButton(parent), focus_(new FocusIndicator(this)) {
  HoverSync::ensureInstalled();
  setCursor(Qt::PointingHandCursor);
}

double StateButton::stateLayerOpacity() const {
  return isDown() ? kPressOpacity : hovered_ ? kHoverOpacity : 0.0;
}

void StateButton::enterEvent(QEnterEvent*) {
  hovered_ = true;
  update();
}

void StateButton::leaveEvent(QEvent*) {
  hovered_ = false;
  update();
}

void StateButton::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
    click();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}
