#include "material/HoverSync.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

HoverSync::HoverSync() : QObject(QCoreApplication::instance()) {}

void HoverSync::ensureInstalled() {
  static HoverSync* installed = nullptr;
  if (installed || !QCoreApplication::instance()) return;
  installed = new HoverSync;
  QCoreApplication::instance()->installEventFilter(installed);
}

bool HoverSync::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::Enter:
      if (watched->isWindowType()) {
        window_ = static_cast<QWindow*>(watched);
        position_ = static_cast<QSinglePointEvent*>(event)->position();
        under_ = widgetUnderPointer();
      }
      break;
    case QEvent::Leave:
      if (watched == window_) window_ = nullptr;
      break;
    case QEvent::Move:
    case QEvent::Resize:
      if (window_ && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isVisible() && widget->window()->windowHandle() == window_) schedule();
      }
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

void HoverSync::schedule() {
  if (scheduled_) return;
  scheduled_ = true;
  QMetaObject::invokeMethod(this, &HoverSync::replay, Qt::QueuedConnection);
}

void HoverSync::replay() {
  scheduled_ = false;
  // A pressed button means a drag or a click in progress: a move would be part of it.
  if (!window_ || !window_->isVisible() || QGuiApplication::mouseButtons() != Qt::NoButton) return;
  if (widgetUnderPointer() == under_) return;
  QMouseEvent move(QEvent::MouseMove, position_, window_->mapToGlobal(position_), Qt::NoButton,
                   Qt::NoButton, QGuiApplication::keyboardModifiers());
  QCoreApplication::sendEvent(window_, &move);
}

QWidget* HoverSync::widgetUnderPointer() const {
  if (!window_) return nullptr;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->windowHandle() != window_) continue;
    QWidget* child = top->childAt(position_.toPoint());
    return child ? child : top;
  }
  return nullptr;
}
