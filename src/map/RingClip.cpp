#include "map/RingClip.h"

namespace {

// One pass against the half-plane where `inside` holds; `cross` gives the crossing point.
template <typename Inside, typename Cross>
void clipEdge(const std::vector<QPointF>& in, std::vector<QPointF>& out, Inside inside, Cross cross) {
  out.clear();
  const size_t n = in.size();
  if (n == 0) return;
  QPointF prev = in[n - 1];
  bool prevIn = inside(prev);
  for (size_t i = 0; i < n; ++i) {
    const QPointF cur = in[i];
    const bool curIn = inside(cur);
    if (curIn != prevIn) out.push_back(cross(prev, cur));
    if (curIn) out.push_back(cur);
    prev = cur;
    prevIn = curIn;
  }
}

QPointF atX(QPointF a, QPointF c, double x) {
  return QPointF(x, a.y() + (c.y() - a.y()) * (x - a.x()) / (c.x() - a.x()));
}

QPointF atY(QPointF a, QPointF c, double y) {
  return QPointF(a.x() + (c.x() - a.x()) * (y - a.y()) / (c.y() - a.y()), y);
}

}  // namespace

void RingClipper::clip(const QPointF* ring, size_t count, const QRectF& rect, std::vector<QPointF>& out) {
  const double l = rect.left(), r = rect.right(), t = rect.top(), b = rect.bottom();
  m_a.assign(ring, ring + count);
  clipEdge(m_a, m_b, [l](QPointF p) { return p.x() >= l; }, [l](QPointF a, QPointF c) { return atX(a, c, l); });
  clipEdge(m_b, m_a, [r](QPointF p) { return p.x() <= r; }, [r](QPointF a, QPointF c) { return atX(a, c, r); });
  clipEdge(m_a, m_b, [t](QPointF p) { return p.y() >= t; }, [t](QPointF a, QPointF c) { return atY(a, c, t); });
  clipEdge(m_b, m_a, [b](QPointF p) { return p.y() <= b; }, [b](QPointF a, QPointF c) { return atY(a, c, b); });
  out.insert(out.end(), m_a.begin(), m_a.end());
}
