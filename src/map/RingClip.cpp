#include "map/RingClip.h"

#include <algorithm>
#include <cmath>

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

void BandSlicer::reset(double top, double height, double overlap, int first, int last) {
  m_top = top;
  m_height = height;
  m_overlap = overlap;
  m_first = first;
  m_last = std::max(last, first - 1);
  m_bands.resize(size_t(m_last - m_first + 1));
  for (Band& band : m_bands) {
    band.points.clear();
    band.pieces.clear();
  }
}

void BandSlicer::addEdge(Band& band, QPointF p, QPointF q, double lo, double hi) {
  const auto within = [lo, hi](QPointF v) { return v.y() >= lo && v.y() <= hi; };
  if (!within(p)) band.points.push_back(atY(p, q, p.y() < lo ? lo : hi));
  band.points.push_back(within(q) ? q : atY(p, q, q.y() < lo ? lo : hi));
}

void BandSlicer::slice(const QPointF* ring, size_t count, size_t tag) {
  if (count < 2 || m_bands.empty()) return;
  for (Band& band : m_bands) band.pieces.push_back({tag, band.points.size(), band.points.size()});
  QPointF p = ring[count - 1];
  for (size_t i = 0; i < count; ++i) {
    const QPointF q = ring[i];
    const double low = std::min(p.y(), q.y());
    const double high = std::max(p.y(), q.y());
    // Bands whose widened rows the edge reaches, touching their edges included.
    const double from = std::ceil((low - m_overlap - m_top) / m_height) - 1.0;
    const double to = std::floor((high + m_overlap - m_top) / m_height);
    if (std::isfinite(from) && std::isfinite(to)) {
      const int b0 = int(std::max(from, double(m_first)));
      const int b1 = int(std::min(to, double(m_last)));
      for (int b = b0; b <= b1; ++b) {
        const double lo = m_top + b * m_height - m_overlap;
        const double hi = m_top + (b + 1) * m_height + m_overlap;
        if (high < lo || low > hi) continue;
        addEdge(m_bands[size_t(b - m_first)], p, q, lo, hi);
      }
    }
    p = q;
  }
  for (Band& band : m_bands) {
    Piece& piece = band.pieces.back();
    piece.end = band.points.size();
    if (piece.end - piece.begin < 2) {
      band.points.resize(piece.begin);
      band.pieces.pop_back();
    }
  }
}
