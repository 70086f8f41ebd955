#pragma once

#include "map/handler/GestureTarget.h"

#include <QPointF>

// A double click zooms in one level about the clicked point, linearly over 200 ms.
class DoubleClickZoomHandler {
 public:
  static constexpr int kDurationMs = 200;

  explicit DoubleClickZoomHandler(GestureTarget& target) : m_target(target) {}

  void doubleClick(QPointF pos);

 private:
  GestureTarget& m_target;
};
