#include "material/Announcer.h"

#include <QAccessible>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

// A notification with no widget behind it: its text and nothing more.
class NotificationAccessible : public QAccessibleInterface {
 public:
  NotificationAccessible(QWidget* window, QString message) : window_(window), message_(std::move(message)) {}

  bool isValid() const override { return window_ != nullptr; }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return window_ ? window_->windowHandle() : nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override {
    return window_ ? QAccessible::queryAccessibleInterface(window_.data()) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text t) const override { return t == QAccessible::Name ? message_ : QString(); }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override { return {}; }
  QAccessible::Role role() const override { return QAccessible::Notification; }
  QAccessible::State state() const override { return {}; }

 private:
  QPointer<QWidget> window_;
  QString message_;
};

}  // namespace

void announce(QWidget* from, const QString& message) {
  if (!from || message.isEmpty() || !QAccessible::isActive()) return;
  // The previous message has been read by now, or is stale: it goes.
  static QAccessible::Id last = 0;
  if (last) QAccessible::deleteAccessibleInterface(last);
  auto* notification = new NotificationAccessible(from->window(), message);
  last = QAccessible::registerAccessibleInterface(notification);
  QAccessibleEvent shown(notification, QAccessible::ObjectShow);
  QAccessible::updateAccessibility(&shown);
}
