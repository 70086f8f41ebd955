#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>

class QWindow;

// Qt sends enter and leave events only when the pointer moves, so a widget that moves or resizes
// under a resting pointer keeps a stale hover state (a section header sliding in under it stays
// plain, one sliding away stays shaded). This watcher remembers where the pointer last was in
// its window and, once widgets there have moved, replays a pointer move at that spot, through
// the window, so enter, leave and hover follow as if the pointer had moved.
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

  QPointer<QWindow> window_;
  QPointF position_;
  bool scheduled_ = false;
};
