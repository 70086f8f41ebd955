#pragma once

#include "map/handler/GestureTarget.h"

class QKeyEvent;

// Arrow keys pan the map by a fifth of the view and plus and minus zoom one level about its
// centre, each easing out over 200 ms; a key held down repeats from wherever the map has got to.
// Enter, Return and Space tap the centre of the view.
class KeyboardHandler {
 public:
  static constexpr int kDurationMs = 200;
  static constexpr double kPanFraction = 0.2;

  explicit KeyboardHandler(GestureTarget& target) : m_target(target) {}

  // False for a key that does not move the map, or one held with Ctrl, Alt or Meta.
  bool keyPress(const QKeyEvent& event);

 private:
  // Brings the point `step` pixels from the centre to it, changing the zoom by `levels`.
  void glide(QPointF step, double levels);

  GestureTarget& m_target;
};
