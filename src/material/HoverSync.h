#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>

class QWidget;
class QWindow;

// Qt sends enter and leave events only when the pointer moves, so a widget that moves or resizes
// under a resting pointer keeps a stale hover state (a section header sliding in under it stays
// plain, one sliding away stays shaded). This watcher remembers where the pointer last was in
// its window and, once widgets have moved so that another one lies at that spot, replays a pointer
// move there, through the window, so enter, leave and hover follow as if the pointer had moved.
// While the same widget stays under the pointer nothing is replayed: what it shows under a
// resting pointer is its own business (the map keeps its hover while its camera moves).
class HoverSync : public QObject {
  Q_OBJECT

 public:
  // Installs the one application-wide watcher; later calls do nothing.
  static void ensureInstalled();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  HoverSync();
  void schedule();
  void replay();
  QWidget* widgetUnderPointer() const;

  QPointer<QWindow> window_;
  QPointF position_;
  QPointer<QWidget> under_;  // the widget at position_ when the pointer last moved
  bool scheduled_ = false;
};
