// Hands a map view's pointer, wheel, touch and key events to its gesture handlers.
#pragma once

#include "map/handler/DoubleClickZoomHandler.h"
#include "map/handler/DragHandler.h"
#include "map/handler/GestureTarget.h"
#include "map/handler/KeyboardHandler.h"
#include "map/handler/PinchHandler.h"
#include "map/handler/RotateHandler.h"
#include "map/handler/ScrollWheelZoomHandler.h"
#include "map/handler/TapHandler.h"

#include <QObject>

class QEvent;
class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

// Owns the handlers of one view and knows whether one of them is moving the map. A left press
// drags (rotates with Ctrl held) and may tap; one finger does the same, two fingers pinch.
class GestureRouter : public QObject {
  Q_OBJECT
 public:
  static constexpr int kWheelSettleMs = 150;

  explicit GestureRouter(GestureTarget& target) : m_target(target) {}

  // Each returns false for an event no gesture takes, which the view passes on to QWidget.
  bool mousePress(const QMouseEvent& event);
  void mouseMove(const QMouseEvent& event);
  bool mouseRelease(const QMouseEvent& event);
  bool mouseDoubleClick(const QMouseEvent& event);
  void wheel(QWheelEvent& event);
  // Takes touch events (and accepts them); false for every other event.
  bool touch(QEvent& event);
  bool keyPress(const QKeyEvent& event) { return m_keys.keyPress(event); }

  bool isMoving() const;

 signals:
  // A gesture stopped moving the map: the frame after it is painted exactly.
  void settled();

 private:
  GestureTarget& m_target;
  qint64 m_wheelSettlesAt = 0;
  DragHandler m_drag{m_target};
  RotateHandler m_rotate{m_target};
  ScrollWheelZoomHandler m_wheel{m_target};
  DoubleClickZoomHandler m_doubleClick{m_target};
  PinchHandler m_pinch{m_target};
  TapHandler m_tap{m_target};
  KeyboardHandler m_keys{m_target};
};
