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
  // Appends the parts of the open line within the rectangle to `out`, each a run of points ending
  // where `ends` says: a line is cut, not collapsed, where it leaves.
  static void clipLine(const QPointF* line, size_t count, const QRectF& rect, std::vector<QPointF>& out,
                       std::vector<size_t>& ends);

 private:
  std::vector<QPointF> m_a;
  std::vector<QPointF> m_b;
};

// Cuts closed rings into horizontal bands in one pass over their edges. Band b holds rows
// [top + b * height, top + (b + 1) * height); its piece of a ring is the ring clipped to those rows
// widened by `overlap` on each side, so that it covers exactly what the ring covered there and
// borders up to `overlap` wide come out whole, while parts beyond collapse onto the cut lines.
// Open lines are cut into the runs within those rows instead.
class BandSlicer {
 public:
  struct Piece {
    size_t tag;  // what the ring belongs to, as the caller named it
    size_t begin;
    size_t end;
    bool closed;  // a ring's piece, or a run of an open line
  };

  // Starts over with bands `first` to `last`; others take nothing.
  void reset(double top, double height, double overlap, int first, int last);
  // Adds the pieces of the ring to the bands it reaches.
  void slice(const QPointF* ring, size_t count, size_t tag);
  // Adds the runs of the open line to the bands it reaches.
  void sliceOpen(const QPointF* line, size_t count, size_t tag);

  int first() const { return m_first; }
  int last() const { return m_last; }
  // Pieces in the order their rings were given.
  const std::vector<Piece>& pieces(int band) const { return m_bands[size_t(band - m_first)].pieces; }
  const std::vector<QPointF>& points(int band) const { return m_bands[size_t(band - m_first)].points; }

 private:
  struct Band {
    std::vector<QPointF> points;
    std::vector<Piece> pieces;
  };
  // Calls `reached(band index, lo, hi)` for each band whose widened rows [lo, hi] edge p-q reaches.
  template <typename Reached>
  void forBandsOf(QPointF p, QPointF q, Reached reached);
  // Adds the part of edge p-q within [lo, hi] to `band`: where it enters, and where it ends or leaves.
  static void addEdge(Band& band, QPointF p, QPointF q, double lo, double hi);

  double m_top = 0.0;
  double m_height = 1.0;
  double m_overlap = 0.0;
  int m_first = 0;
  int m_last = -1;
  std::vector<Band> m_bands;  // kept frame to frame with their buffers
  std::vector<size_t> m_runEnds;  // by band, the edge an open line's last run there ends with
};
