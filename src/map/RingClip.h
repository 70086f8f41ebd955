#pragma once

#include <QPointF>
#include <QRectF>

#include <vector>

// Clips closed rings to a rectangle (Sutherland-Hodgman). Inside the rectangle the result covers
// exactly what the ring covered, so even-odd fills agree there; parts outside collapse onto the
// rectangle's edges. Keeps its buffers from one ring to the next.
class RingClipper {
 public:
  // Appends the clipped ring to `out`.
  void clip(const QPointF* ring, size_t count, const QRectF& rect, std::vector<QPointF>& out);

 private:
  std::vector<QPointF> m_a;
  std::vector<QPointF> m_b;
};
