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

void PolygonPainter::toScreen(const std::vector<QPointF>& world, const QTransform& t) {
  const double m11 = t.m11(), m12 = t.m12(), m21 = t.m21(), m22 = t.m22();
  const double dx = t.dx(), dy = t.dy();
  m_screen.resize(world.size());
  for (size_t k = 0; k < world.size(); ++k) {
    const QPointF& w = world[k];
    m_screen[k] = QPointF(m11 * w.x() + m21 * w.y() + dx, m12 * w.x() + m22 * w.y() + dy);
  }
}

void PolygonPainter::sliceClosed(const QRectF& box, const QRectF& area, BandSlicer& slicer, size_t tag) {
  if (area.contains(box)) {
    slicer.slice(m_screen.data(), m_screen.size(), tag);
    return;
  }
  m_clipped.clear();
  m_clipper.clip(m_screen.data(), m_screen.size(), area, m_clipped);
  slicer.slice(m_clipped.data(), m_clipped.size(), tag);
}

void PolygonPainter::sliceOpen(const QRectF& box, const QRectF& area, size_t tag) {
  if (area.contains(box)) {
    m_borders.sliceOpen(m_run.data(), m_run.size(), tag);
    return;
  }
  m_clipped.clear();
  m_runEnds.clear();
  RingClipper::clipLine(m_run.data(), m_run.size(), area, m_clipped, m_runEnds);
  size_t begin = 0;
  for (const size_t end : m_runEnds) {
    m_borders.sliceOpen(m_clipped.data() + begin, end - begin, tag);
    begin = end;
  }
}

void PolygonPainter::sliceFills(const PolygonSnapshot& snapshot, size_t index, const QTransform& t, int level,
                                const QRectF& area, const QRectF& reach) {
  for (const auto& ring : snapshot.rings[index]) {
    if (ring->empty()) continue;
    const QRectF box = t.mapRect(ring->bounds());
    if (!touches(box, reach)) continue;
    toScreen(ring->atLevel(level), t);
    sliceClosed(box, area, m_fills, index);
  }
}

std::vector<PolygonPainter::ArcOwner>* PolygonPainter::ownersOf(const RingGroup* group) {
  for (GroupOwners& owners : m_owners) {
    if (owners.group == group) return &owners.arcs;
  }
  return nullptr;
}

void PolygonPainter::claimArcs(const PolygonSnapshot& snapshot) {
  m_owners.clear();
  for (size_t i = 0; i < snapshot.polygons.size(); ++i) {
    const PolygonDesc& desc = snapshot.polygons[i];
    if (!isBordered(desc)) continue;
    for (const auto& ring : snapshot.rings[i]) {
      const RingGroup* group = ring->group();
      if (!group || ring->arcStarts().empty()) continue;
      std::vector<ArcOwner>* owners = ownersOf(group);
      if (!owners) owners = &m_owners.emplace_back(GroupOwners{group, std::vector<ArcOwner>(group->arcCount)}).arcs;
      for (const ProjectedRing::ArcStart& start : ring->arcStarts()) {
        if (start.arc >= owners->size()) continue;
        ArcOwner& owner = (*owners)[start.arc];
        if (desc.borderWidth >= owner.width) owner = {ring.get(), desc.borderWidth};
      }
    }
  }
}

void PolygonPainter::sliceBorders(const PolygonSnapshot& snapshot, size_t index, const QTransform& t, int level,
                                  const QRectF& area, const QRectF& reach) {
  for (const auto& ring : snapshot.rings[index]) {
    if (ring->empty()) continue;
    const QRectF box = t.mapRect(ring->bounds());
    if (!touches(box, reach)) continue;
    const std::vector<ProjectedRing::ArcStart>& starts = ring->arcStarts();
    const std::vector<ArcOwner>* owners = starts.empty() ? nullptr : ownersOf(ring->group());
    const auto owns = [&](size_t k) {
      return starts[k].arc < owners->size() && (*owners)[starts[k].arc].ring == ring.get();
    };
    // Whether its arcs are stroked one by one, by their owners, rather than the ring whole, as a ring
    // sharing nothing is: that depends on the data alone, never on the styles.
    const bool byArcs =
        owners && std::any_of(starts.begin(), starts.end(), [](const auto& start) { return start.shared; });
    size_t owned = 0;
    for (size_t k = 0; byArcs && k < starts.size(); ++k) owned += owns(k);
    if (byArcs && owned == 0) continue;
    const ProjectedRing::Simplified& kept = ring->simplified(level);
    toScreen(kept.points, t);
    if (!byArcs) {
      sliceClosed(box, area, m_borders, index);
      continue;
    }
    // Each arc on its own, its ends rounded: how a junction looks then depends on nothing but the
    // arcs that meet there, so a restyle changes pixels only along the restyled rings.
    const size_t arcs = starts.size(), corners = kept.corners;
    if (corners == 0 || kept.arcStarts.size() != arcs) continue;
    for (size_t k = 0; k < arcs; ++k) {
      if (!owns(k)) continue;
      const size_t from = kept.arcStarts[k] % corners;
      const size_t to = kept.arcStarts[(k + 1) % arcs] % corners;
      const size_t length = arcs == 1 ? corners : (to + corners - from) % corners;
      m_run.clear();
      for (size_t j = 0; j <= length; ++j) m_run.push_back(m_screen[(from + j) % corners]);
      sliceOpen(box, area, index);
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
  // one polygon follow each other.
  QPainterPath& path = scratch.path;
  const auto pathOf = [&path](const std::vector<BandSlicer::Piece>& pieces, const std::vector<QPointF>& points,
                              size_t& i) {
    path.clear();
    path.setFillRule(Qt::OddEvenFill);
    for (const size_t tag = pieces[i].tag; i < pieces.size() && pieces[i].tag == tag; ++i) {
      const BandSlicer::Piece& piece = pieces[i];
      path.moveTo(points[piece.begin]);
      for (size_t k = piece.begin + 1; k < piece.end; ++k) path.lineTo(points[k]);
      if (piece.closed) path.closeSubpath();
    }
    return !path.isEmpty();
  };
  for (size_t i = 0; i < fills.size();) {
    const PolygonDesc& desc = snapshot.polygons[fills[i].tag];
    if (pathOf(fills, m_fills.points(band), i)) painter.fillPath(path, desc.fillColor);
  }
  const std::vector<QPointF>& points = m_borders.points(band);
  for (size_t j = 0; j < borders.size();) {
    const BandSlicer::Piece& piece = borders[j];
    const PolygonDesc& desc = snapshot.polygons[piece.tag];
    if (HairlineStroke::suits(painter, desc.borderColor, desc.borderWidth)) {
      if (piece.closed) {
        scratch.hairlines.stroke(painter, points.data() + piece.begin, piece.end - piece.begin, desc.borderColor,
                                 desc.borderWidth);
      } else {
        scratch.hairlines.strokeOpen(painter, points.data() + piece.begin, piece.end - piece.begin,
                                     desc.borderColor, desc.borderWidth);
      }
      ++j;
    } else if (pathOf(borders, points, j)) {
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
    if (isFilled(snapshot.polygons[i])) sliceFills(snapshot, i, t, level, area, reach);
  }
  claimArcs(snapshot);
  m_borderOrder.clear();
  for (size_t i = 0; i < snapshot.polygons.size(); ++i) {
    if (isBordered(snapshot.polygons[i])) m_borderOrder.push_back(i);
  }
  std::stable_sort(m_borderOrder.begin(), m_borderOrder.end(), [&snapshot](size_t a, size_t b) {
    return snapshot.polygons[a].borderWidth < snapshot.polygons[b].borderWidth;
  });
  for (const size_t i : m_borderOrder) sliceBorders(snapshot, i, t, level - kBorderLevelsBelow, area, reach);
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
