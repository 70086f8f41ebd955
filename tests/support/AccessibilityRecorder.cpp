/*
 * Captures accessibility events by installing a process-wide update handler and switching the
 * platform's accessibility on. The constructor saves the earlier handler and active state,
 * record() copies each event into the live recorder's list, and the destructor puts both back.
 */
#include "support/AccessibilityRecorder.h"

#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>

namespace {

// The handler is a plain function pointer without a context argument, so it finds its recorder
// here. Only one recorder may live at a time.
AccessibilityRecorder* current = nullptr;

QPlatformAccessibility* platformAccessibility() {
  QPlatformIntegration* integration = QGuiApplicationPrivate::platformIntegration();
  return integration ? integration->accessibility() : nullptr;
}

}  // namespace

AccessibilityRecorder::AccessibilityRecorder() : wasActive_(QAccessible::isActive()) {
  current = this;
  previous_ = QAccessible::installUpdateHandler(record);
  if (QPlatformAccessibility* platform = platformAccessibility()) platform->setActive(true);
}

AccessibilityRecorder::~AccessibilityRecorder() {
  if (QPlatformAccessibility* platform = platformAccessibility()) platform->setActive(wasActive_);
  QAccessible::installUpdateHandler(previous_);
  current = nullptr;
}

QStringList AccessibilityRecorder::announced() const {
  QStringList names;
  for (const Sent& s : sent_) {
    if (s.type == QAccessible::ObjectShow && s.role == QAccessible::Notification) names.append(s.name);
  }
  return names;
}

void AccessibilityRecorder::record(QAccessibleEvent* event) {
  if (!current) return;
  QAccessibleInterface* iface = event->accessibleInterface();
  QAccessible::State changed;
  if (event->type() == QAccessible::StateChanged) changed = static_cast<QAccessibleStateChangeEvent*>(event)->changedStates();
  // Role and name are copied now, since the widget may change or vanish later. An event without an
  // interface gets NoRole and an empty name.
  current->sent_.append({event->type(), iface ? iface->role() : QAccessible::NoRole,
                         iface ? iface->text(QAccessible::Name) : QString(),
                         iface ? iface->object() : event->object(), changed});
}
