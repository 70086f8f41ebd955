#include "map/PolygonPainter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Bands are cut this far beyond their rows at least: the cuts stay the same from frame to frame
// and from one restyle to the next, and so do the pixels.
constexpr double kMinOverlap = 8.0;
// Wider than any view: a band's clip only bounds its rows.
constexpr int kClipReach = 1 << 20;
// Borders are stroked from rings simplified for a zoom this many levels lower: four times the
// tolerance of fills, under half a device pixel.
constexpr int kBorderLevelsBelow = 2;

bool isFilled(const PolygonDesc& d) { return d.filled && d.fillColor.alpha() > 0; }
bool isBordered(const PolygonDesc& d) { return d.borderWidth > 0.0 && d.borderColor.alpha() > 0; }

// Unlike QRectF::intersects, counts boxes without width or height (a ring along a meridian).
bool touches(const QRectF& a, const QRectF& b) {
  return a.left() <= b.right() && a.right() >= b.left() && a.top() <= b.bottom() &&
         a.bottom() >= b.top();
}

}  // namespace

void PolygonPainter::slicePolygon(const PolygonSnapshot& snapshot, size_t index, const QTransform& t, int level, const QRectF& area,
                                const QRectF& reach, BandSlicer& slicer) {
  const double m11 = t.m11(), m12 = t.m12(), m21 = t.m21(), m22 = t.m22();
  const double dx = t.dx(), dy = t.dy();
  for (const auto& ring : snapshot.rings[index]) {
    if (ring->empty()) continue;
    const QRectF box = t.mapRect(ring->bounds());
    if (!touches(box, reach)) continue;
    const std::vector<QPointF>& world = ring->atLevel(level);
    m_screen.resize(world.size());
    for (size_t k = 0; k < world.size(); ++k) {
      const QPointF& w = world[k];
      m_screen[k] = QPointF(m11 * w.x() + m21 * w.y() + dx, m12 * w.x() + m22 * w.y() + dy);
    }
    if (area.contains(box)) {
      slicer.slice(m_screen.data(), m_screen.size(), index);
    } else {
      m_clipped.clear();
      m_clipper.clip(m_screen.data(), m_screen.size(), area, m_clipped);
      slicer.slice(m_clipped.data(), m_clipped.size(), index);
    }
  }
}

void PolygonPainter::paintBand(const PolygonSnapshot& snapshot, int band, QPainter& painter, Scratch& scratch) const {
  const std::vector<BandSlicer::Piece>& fills = m_fills.pieces(band);
  const std::vector<BandSlicer::Piece>& borders = m_borders.pieces(band);
  if (fills.empty() && borders.empty()) return;
  painter.save();
  // Whole rows, on high-density devices too: neighbouring bands meet without a seam.
  const int top = int(band * kBandHeight);
  painter.setClipRect(QRect(-kClipReach, top, 2 * kClipReach, int(kBandHeight)), Qt::IntersectClip);
  // Each ring is its own subpath; the rasteriser cuts holes by the even-odd rule. The pieces of
  // one polygon follow each other, polygons in order: a polygon's fill, then its border.
  QPainterPath& path = scratch.path;
  const auto pathOf = [&path](const std::vector<BandSlicer::Piece>& pieces, const std::vector<QPointF>& points,
                              size_t& i, size_t tag) {
    path.clear();
    path.setFillRule(Qt::OddEvenFill);
    for (; i < pieces.size() && pieces[i].tag == tag; ++i) {
      const BandSlicer::Piece& piece = pieces[i];
      path.moveTo(points[piece.begin]);
      for (size_t k = piece.begin + 1; k < piece.end; ++k) path.lineTo(points[k]);
      path.closeSubpath();
    }
    return !path.isEmpty();
  };
  size_t i = 0, j = 0;
  while (i < fills.size() || j < borders.size()) {
    const size_t tag = std::min(i < fills.size() ? fills[i].tag : SIZE_MAX,
                                j < borders.size() ? borders[j].tag : SIZE_MAX);
    const PolygonDesc& desc = snapshot.polygons[tag];
    if (pathOf(fills, m_fills.points(band), i, tag)) painter.fillPath(path, desc.fillColor);
    if (HairlineStroke::suits(painter, desc.borderColor, desc.borderWidth)) {
      const std::vector<QPointF>& points = m_borders.points(band);
      for (; j < borders.size() && borders[j].tag == tag; ++j) {
        scratch.hairlines.stroke(painter, points.data() + borders[j].begin, borders[j].end - borders[j].begin,
                           desc.borderColor, desc.borderWidth);
      }
    } else if (pathOf(borders, m_borders.points(band), j, tag)) {
      painter.strokePath(path, QPen(desc.borderColor, desc.borderWidth, Qt::SolidLine, desc.cap, desc.join));
    }
  }
  painter.restore();
}

void PolygonPainter::paint(QPainter& painter, const MapTransform& transform, const PolygonSnapshot& snapshot) {
  QRectF wanted(QPointF(0, 0), transform.viewSize());
  if (painter.hasClipping()) wanted &= painter.clipBoundingRect();
  if (wanted.isEmpty()) return;
  prepare(transform, snapshot, wanted, painter.device()->devicePixelRatioF());
  paintRows(painter, snapshot, m_fills.first() * kBandHeight, (m_fills.last() + 1) * kBandHeight, m_scratch);
}

void PolygonPainter::prepare(const MapTransform& transform, const PolygonSnapshot& snapshot, const QRectF& wantedArea,
                             qreal pixelRatio) {
  const QRectF view(QPointF(0, 0), transform.viewSize());
  const QRectF wanted = wantedArea & view;
  double widest = 0.0;
  for (const PolygonDesc& d : snapshot.polygons) {
    if (isBordered(d)) widest = std::max(widest, d.borderWidth);
  }
  const double overlap = std::max(kMinOverlap, widest / 2.0 + 2.0);
  // Rings are cut to this once, whatever part is painted; beyond it they only collapse onto its
  // edges. Rings beyond `reach` add nothing to the wanted part.
  const QRectF area = view.adjusted(-overlap - 2.0, -overlap - 2.0, overlap + 2.0, overlap + 2.0);
  const QRectF reach = wanted.adjusted(-overlap, -overlap, overlap, overlap);
  int first = int(std::floor(wanted.top() / kBandHeight));
  int last = int(std::ceil(wanted.bottom() / kBandHeight)) - 1;
  if (wanted.isEmpty()) last = first - 1;
  m_fills.reset(0.0, kBandHeight, overlap, first, last);
  m_borders.reset(0.0, kBandHeight, overlap, first, last);
  if (wanted.isEmpty()) return;
  const QTransform t = transform.worldToScreen(0.0);
  const int level = ProjectedRing::levelFor(transform.camera().zoom, pixelRatio);
  for (size_t i = 0; i < snapshot.polygons.size(); ++i) {
    const PolygonDesc& desc = snapshot.polygons[i];
    if (isFilled(desc)) slicePolygon(snapshot, i, t, level, area, reach, m_fills);
    if (isBordered(desc)) slicePolygon(snapshot, i, t, level - kBorderLevelsBelow, area, reach, m_borders);
  }
}

void PolygonPainter::paintRows(QPainter& painter, const PolygonSnapshot& snapshot, double top, double bottom,
                               Scratch& scratch) const {
  const int first = std::max(m_fills.first(), int(std::floor(top / kBandHeight)));
  const int last = std::min(m_fills.last(), int(std::ceil(bottom / kBandHeight)) - 1);
  if (first > last) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  for (int band = first; band <= last; ++band) paintBand(snapshot, band, painter, scratch);
  painter.restore();
}
