#include "material/StateButton.h"

#include "material/Accessible.h"
#include "material/Announcer.h"
#include "material/FocusIndicator.h"
#include "material/HoverSync.h"

#include <QKeyEvent>

namespace {
constexpr double kHoverOpacity = 0.08;
constexpr double kPressOpacity = 0.10;
}  // namespace

StateButton::StateButton(QWidget* parent) : QAbstractButton(parent), focus_(new FocusIndicator(this)) {
  registerAccessible<StateButton, StateButtonAccessible>();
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

void StateButton::setExpanded(std::optional<bool> expanded) {
  if (expanded == expanded_) return;
  expanded_ = expanded;
  QAccessible::State changed;
  changed.expandable = true;
  changed.expanded = true;
  changed.collapsed = true;
  QAccessibleStateChangeEvent event(this, changed);
  QAccessible::updateAccessibility(&event);
  // Qt's AT-SPI bridge drops changes of the expanded state: the one a key or a click made on
  // the focused button is said.
  if (expanded && hasFocus()) announce(this, *expanded ? QStringLiteral("expandido") : QStringLiteral("contraído"));
}

QString StateButtonAccessible::text(QAccessible::Text t) const {
  if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
    return static_cast<const QAbstractButton*>(widget())->text();
  return QAccessibleWidget::text(t);
}

QAccessible::State StateButtonAccessible::state() const {
  QAccessible::State s = QAccessibleWidget::state();
  const std::optional<bool> expanded = static_cast<const StateButton*>(widget())->expanded();
  s.expandable = expanded.has_value();
  s.expanded = expanded.value_or(false);
  s.collapsed = expanded.has_value() && !*expanded;
  return s;
}

void StateButtonAccessible::doAction(const QString& name) {
  if (name == pressAction()) static_cast<QAbstractButton*>(widget())->click();
}
