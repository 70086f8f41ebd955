#pragma once

#include "map/handler/GestureTarget.h"

#include <QObject>
#include <QPointF>

// A click that did not move reports a tap, once the double-click interval has passed without a
// second click. Clicks with Ctrl held are never taps.
class TapHandler : public QObject {
  Q_OBJECT
 public:
  explicit TapHandler(GestureTarget& target) : m_target(target) {}

  void press(QPointF pos, bool ctrlHeld);
  void move(QPointF pos);
  void release(QPointF pos);
  void doubleClick();
  void cancel() { m_candidate = false; }

 private:
  GestureTarget& m_target;
  bool m_candidate = false;
  bool m_afterDoubleClick = false;
  QPointF m_pressPos;
  quint64 m_generation = 0;
};
