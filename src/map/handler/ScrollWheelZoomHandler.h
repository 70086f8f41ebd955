#pragma once

#include "map/handler/GestureTarget.h"

class QWheelEvent;

// The wheel zooms about the pointer by -0.005 per logical pixel of downward scroll, never below 0.
class ScrollWheelZoomHandler {
 public:
  static constexpr double kZoomPerPixel = -0.005;

  explicit ScrollWheelZoomHandler(GestureTarget& target) : m_target(target) {}

  // Downward scroll in logical pixels: the precise pixel delta when the device gives one,
  // otherwise the wheel angle in eighths of a degree (120 a notch), read as pixels.
  static double scrollPixels(const QWheelEvent& event);

  void wheel(const QWheelEvent& event);

 private:
  GestureTarget& m_target;
};
