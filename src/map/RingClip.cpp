/*
 * Cuts closed rings and open lines to a rectangle, then into horizontal bands whose rows are
 * widened by an overlap, so neighbouring bands hold the same geometry around their common edge.
 * Closed shapes stay one loop per ring, with cut-off parts replaced by runs along the cutting
 * edge; open lines break into separate runs instead, so no stroke appears along a cut. The slicer
 * must be reset before slicing, since that fixes the bands and empties them; later calls append
 * pieces in call order, each carrying its caller's tag.
 */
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
  // Starting from the last vertex makes the closing edge the first one tested, so the ring need
  // not repeat its first point.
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

// Called only for edges with one end on each side of `x`, so the divisor is not zero. `x` is
// stored as given, leaving the point exactly on the side.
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
  // Four passes swap the two buffers an even number of times, so the result is back in `m_a`. It
  // is appended; clearing `out` is up to the caller.
  out.insert(out.end(), m_a.begin(), m_a.end());
}

void RingClipper::clipLine(const QPointF* line, size_t count, const QRectF& rect, std::vector<QPointF>& out,
                           std::vector<size_t>& ends) {
  bool running = false;  // the last run ends where this edge begins
  for (size_t i = 1; i < count; ++i) {
    const QPointF p = line[i - 1], d = line[i] - p;
    // Liang-Barsky: the part of the edge on the inner side of each of the four sides.
    double t0 = 0.0, t1 = 1.0;
    // Narrows [t0, t1] by one side. With x from -10 to 10 and left at 0, towards is -20 and room
    // -10, so t0 becomes 0.5 and the run starts at x = 0.
    const auto within = [&](double towards, double room) {
      if (towards == 0.0) return room >= 0.0;
      const double t = room / towards;
      if (towards < 0.0) {
        t0 = std::max(t0, t);
      } else {
        t1 = std::min(t1, t);
      }
      return t0 <= t1;
    };
    if (!within(-d.x(), p.x() - rect.left()) || !within(d.x(), rect.right() - p.x()) ||
        !within(-d.y(), p.y() - rect.top()) || !within(d.y(), rect.bottom() - p.y())) {
      if (running) ends.push_back(out.size());
      running = false;
      continue;
    }
    if (!running || t0 > 0.0) {
      if (running) ends.push_back(out.size());
      out.push_back(t0 > 0.0 ? p + t0 * d : p);
    }
    out.push_back(t1 < 1.0 ? p + t1 * d : line[i]);
    // An edge ending inside leaves its end as the last point, so the next edge adds only its own
    // end.
    running = t1 >= 1.0;
    if (!running) ends.push_back(out.size());
  }
  if (running) ends.push_back(out.size());
}

void BandSlicer::reset(double top, double height, double overlap, int first, int last) {
  m_top = top;
  m_height = height;
  m_overlap = overlap;
  m_first = first;
  // An empty range gives zero bands, and slicing then returns at once.
  m_last = std::max(last, first - 1);
  m_bands.resize(size_t(m_last - m_first + 1));
  for (Band& band : m_bands) {
    band.points.clear();
    band.pieces.clear();
  }
}

template <typename Reached>
void BandSlicer::forBandsOf(QPointF p, QPointF q, Reached reached) {
  const double low = std::min(p.y(), q.y());
  const double high = std::max(p.y(), q.y());
  // Bands whose widened rows the edge reaches, touching their edges included.
  const double from = std::ceil((low - m_overlap - m_top) / m_height) - 1.0;
  const double to = std::floor((high + m_overlap - m_top) / m_height);
  if (!std::isfinite(from) || !std::isfinite(to)) return;
  // Clamped while still doubles, as a far-off edge could exceed the range of int. With height 64,
  // overlap 8 and top 0, an edge from y 70 to 75 gives bands 0 and 1.
  const int b0 = int(std::max(from, double(m_first)));
  const int b1 = int(std::min(to, double(m_last)));
  for (int b = b0; b <= b1; ++b) {
    const double lo = m_top + b * m_height - m_overlap;
    const double hi = m_top + (b + 1) * m_height + m_overlap;
    // Rounding in the divisions may name a band the edge misses; cutting a level edge there would
    // divide by zero.
    if (high < lo || low > hi) continue;
    reached(size_t(b - m_first), lo, hi);
  }
}

// `p` is added only as a crossing: when it lies inside, the edge before it, cyclically, adds it as
// its `q`.
void BandSlicer::addEdge(Band& band, QPointF p, QPointF q, double lo, double hi) {
  const auto within = [lo, hi](QPointF v) { return v.y() >= lo && v.y() <= hi; };
  if (!within(p)) band.points.push_back(atY(p, q, p.y() < lo ? lo : hi));
  band.points.push_back(within(q) ? q : atY(p, q, q.y() < lo ? lo : hi));
}

void BandSlicer::slice(const QPointF* ring, size_t count, size_t tag) {
  if (count < 2 || m_bands.empty()) return;
  for (Band& band : m_bands) band.pieces.push_back({tag, band.points.size(), band.points.size(), true});
  QPointF p = ring[count - 1];
  for (size_t i = 0; i < count; ++i) {
    const QPointF q = ring[i];
    forBandsOf(p, q, [&](size_t b, double lo, double hi) { addEdge(m_bands[b], p, q, lo, hi); });
    p = q;
  }
  for (Band& band : m_bands) {
    Piece& piece = band.pieces.back();
    piece.end = band.points.size();
    // The piece was opened before knowing whether the ring reaches this band; its points go with
    // it.
    if (piece.end - piece.begin < 2) {
      band.points.resize(piece.begin);
      band.pieces.pop_back();
    }
  }
}

void BandSlicer::sliceOpen(const QPointF* line, size_t count, size_t tag) {
  if (count < 2 || m_bands.empty()) return;
  // Per band, the index of the vertex where its current run ends, or SIZE_MAX once the run has
  // left the band.
  m_runEnds.assign(m_bands.size(), SIZE_MAX);
  for (size_t i = 1; i < count; ++i) {
    const QPointF p = line[i - 1], q = line[i];
    forBandsOf(p, q, [&](size_t b, double lo, double hi) {
      const auto within = [lo, hi](QPointF v) { return v.y() >= lo && v.y() <= hi; };
      const QPointF start = within(p) ? p : atY(p, q, p.y() < lo ? lo : hi);
      const QPointF end = within(q) ? q : atY(p, q, q.y() < lo ? lo : hi);
      Band& band = m_bands[b];
      if (m_runEnds[b] != i - 1) {
        if (start == end) return;
        band.pieces.push_back({tag, band.points.size(), band.points.size(), false});
        band.points.push_back(start);
      }
      band.points.push_back(end);
      band.pieces.back().end = band.points.size();
      m_runEnds[b] = within(q) ? i : SIZE_MAX;
    });
  }
}
