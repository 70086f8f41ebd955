#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLatin1StringView>

// Makes `Interface` (constructed from a Widget*) the accessibility interface of every widget whose
// class is Widget itself. Call from Widget's constructor; only the first call registers.
template <class Widget, class Interface>
void registerAccessible() {
  static const bool registered = [] {
    QAccessible::installFactory([](const QString& key, QObject* object) -> QAccessibleInterface* {
      if (key != QLatin1StringView(Widget::staticMetaObject.className())) return nullptr;
      auto* widget = qobject_cast<Widget*>(object);
      return widget ? new Interface(widget) : nullptr;
    });
    return true;
  }();
  (void)registered;
}

// Reads a widget as Qt reads any widget, but with role `kRole`.
template <QAccessible::Role kRole>
class RoleAccessible : public QAccessibleWidget {
 public:
  explicit RoleAccessible(QWidget* widget) : QAccessibleWidget(widget, kRole) {}
};
