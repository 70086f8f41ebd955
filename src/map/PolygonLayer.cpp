#include "map/PolygonLayer.h"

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

bool sameBorder(const PolygonDesc& a, const PolygonDesc& b) {
  return a.borderColor == b.borderColor && a.borderWidth == b.borderWidth && a.cap == b.cap && a.join == b.join;
}

QPen borderPen(const PolygonDesc& d) { return QPen(d.borderColor, d.borderWidth, Qt::SolidLine, d.cap, d.join); }

// Unlike QRectF::intersects, counts boxes without width or height (a ring along a meridian).
bool touches(const QRectF& a, const QRectF& b) {
  return a.left() <= b.right() && a.right() >= b.left() && a.top() <= b.bottom() &&
         a.bottom() >= b.top();
}

}  // namespace

PolygonLayer::PolygonLayer(QObject* parent) : PolygonLayer(std::make_shared<RingCache>(), parent) {}

PolygonLayer::PolygonLayer(std::shared_ptr<RingCache> rings, QObject* parent)
    : MapLayer(parent), m_ringCache(std::move(rings)) {}

void PolygonLayer::setPolygons(std::vector<PolygonDesc> polygons) {
  for (PolygonDesc& p : polygons) {
    if (!p.outline) p.outline = std::make_shared<const Ring>();
    std::erase(p.holes, nullptr);
  }
  // Rebuilds of the screen hand over the same polygons whenever something else changed; repainting
  // them would cost a whole vector frame.
  if (polygons == m_polygons) return;
  if (const auto restyled = restyledAreas(m_polygons, polygons)) {
    m_polygons = std::move(polygons);
    for (const auto& [area, reach] : *restyled) emit changedWithin(area, reach);
    return;
  }
  // Rings still in use keep their projections; the rest are let go.
  std::vector<ProjectedRing*> fresh;
  std::vector<std::vector<std::shared_ptr<const ProjectedRing>>> rings;
  rings.reserve(polygons.size());
  for (const PolygonDesc& p : polygons) {
    std::vector<std::shared_ptr<const ProjectedRing>> own{m_ringCache->find(p.outline, fresh)};
    for (const auto& hole : p.holes) own.push_back(m_ringCache->find(hole, fresh));
    rings.push_back(std::move(own));
  }
  m_ringCache->project(fresh);
  m_rings = std::move(rings);
  m_lines.reset();
  m_ringCache->prune();
  m_polygons = std::move(polygons);
  emit changed();
}

std::optional<std::vector<std::pair<QRectF, double>>> PolygonLayer::restyledAreas(
    const std::vector<PolygonDesc>& before, const std::vector<PolygonDesc>& after) const {
  if (before.size() != after.size()) return std::nullopt;
  std::vector<std::pair<QRectF, double>> areas;
  for (size_t i = 0; i < after.size(); ++i) {
    const PolygonDesc& was = before[i];
    const PolygonDesc& now = after[i];
    if (was.outline != now.outline || was.holes != now.holes) return std::nullopt;
    if (was == now) continue;
    QRectF area;
    for (const auto& ring : m_rings[i]) area |= ring->bounds();
    // A border reaches half its width beyond the outline; antialiasing a pixel more.
    areas.emplace_back(area, std::max(was.borderWidth, now.borderWidth) / 2.0 + 2.0);
  }
  return areas;
}

void PolygonLayer::slicePolygon(size_t index, const QTransform& t, int level, const QRectF& area,
                                const QRectF& reach, BandSlicer& slicer) {
  for (const auto& ring : m_rings[index]) {
    if (!ring->empty()) slicePoints(ring->atLevel(level), ring->bounds(), t, area, reach, true, index, slicer);
  }
}

void PolygonLayer::slicePoints(const std::vector<QPointF>& world, const QRectF& bounds, const QTransform& t,
                               const QRectF& area, const QRectF& reach, bool closed, size_t tag,
                               BandSlicer& slicer) {
  const QRectF box = t.mapRect(bounds);
  if (!touches(box, reach)) return;
  const double m11 = t.m11(), m12 = t.m12(), m21 = t.m21(), m22 = t.m22();
  const double dx = t.dx(), dy = t.dy();
  m_screen.resize(world.size());
  for (size_t k = 0; k < world.size(); ++k) {
    const QPointF& w = world[k];
    m_screen[k] = QPointF(m11 * w.x() + m21 * w.y() + dx, m12 * w.x() + m22 * w.y() + dy);
  }
  if (area.contains(box)) {
    slicer.slice(m_screen.data(), m_screen.size(), tag, closed);
  } else {
    m_clipped.clear();
    m_clipper.clip(m_screen.data(), m_screen.size(), area, m_clipped, closed);
    slicer.slice(m_clipped.data(), m_clipped.size(), tag, closed);
  }
}

const PolygonDesc* PolygonLayer::markPlainBorders() {
  std::vector<std::pair<const PolygonDesc*, size_t>> looks;
  for (const PolygonDesc& d : m_polygons) {
    if (!isBordered(d)) continue;
    const auto same = std::find_if(looks.begin(), looks.end(), [&d](const auto& l) { return sameBorder(*l.first, d); });
    if (same == looks.end()) {
      looks.emplace_back(&d, 1);
    } else {
      ++same->second;
    }
  }
  m_plain.assign(m_polygons.size(), false);
  if (looks.empty()) return nullptr;
  const PolygonDesc* plain =
      std::max_element(looks.begin(), looks.end(), [](const auto& a, const auto& b) { return a.second < b.second; })->first;
  for (size_t i = 0; i < m_polygons.size(); ++i) {
    m_plain[i] = isBordered(m_polygons[i]) && sameBorder(m_polygons[i], *plain);
  }
  return plain;
}

void PolygonLayer::paintBand(int band, QPainter& painter, const PolygonDesc* plain) {
  const std::vector<BandSlicer::Piece>& fills = m_fills.pieces(band);
  const std::vector<BandSlicer::Piece>& lines = m_plainBorders.pieces(band);
  const std::vector<BandSlicer::Piece>& borders = m_borders.pieces(band);
  if (fills.empty() && lines.empty() && borders.empty()) return;
  painter.save();
  // Whole rows, on high-density devices too: neighbouring bands meet without a seam.
  const int top = int(band * kBandHeight);
  painter.setClipRect(QRect(-kClipReach, top, 2 * kClipReach, int(kBandHeight)), Qt::IntersectClip);
  // Each ring is its own subpath; the rasteriser cuts holes by the even-odd rule. The pieces of
  // one polygon (or line) follow each other, in order. Each line is stroked on its own: the
  // rasteriser slows down sharply on one path of many lines.
  const auto paintEach = [this, band](const BandSlicer& slicer, bool closed, auto&& paintPath) {
    const std::vector<BandSlicer::Piece>& pieces = slicer.pieces(band);
    const std::vector<QPointF>& points = slicer.points(band);
    for (size_t i = 0; i < pieces.size();) {
      const size_t tag = pieces[i].tag;
      m_path.clear();
      m_path.setFillRule(Qt::OddEvenFill);
      for (; i < pieces.size() && pieces[i].tag == tag; ++i) {
        const BandSlicer::Piece& piece = pieces[i];
        m_path.moveTo(points[piece.begin]);
        for (size_t k = piece.begin + 1; k < piece.end; ++k) m_path.lineTo(points[k]);
        if (closed) m_path.closeSubpath();
      }
      paintPath(tag);
    }
  };
  paintEach(m_fills, true, [&](size_t tag) { painter.fillPath(m_path, m_polygons[tag].fillColor); });
  if (plain) paintEach(m_plainBorders, false, [&](size_t) { painter.strokePath(m_path, borderPen(*plain)); });
  paintEach(m_borders, true, [&](size_t tag) { painter.strokePath(m_path, borderPen(m_polygons[tag])); });
  painter.restore();
}

void PolygonLayer::paint(QPainter& painter, const MapTransform& transform) {
  const QRectF view(QPointF(0, 0), transform.viewSize());
  QRectF wanted = view;
  if (painter.hasClipping()) wanted &= painter.clipBoundingRect();
  if (wanted.isEmpty()) return;
  double widest = 0.0;
  for (const PolygonDesc& d : m_polygons) {
    if (isBordered(d)) widest = std::max(widest, d.borderWidth);
  }
  const double overlap = std::max(kMinOverlap, widest / 2.0 + 2.0);
  // Rings are cut to this once, whatever part is painted; beyond it they only collapse onto its
  // edges. Rings beyond `reach` add nothing to the wanted part.
  const QRectF area = view.adjusted(-overlap - 2.0, -overlap - 2.0, overlap + 2.0, overlap + 2.0);
  const QRectF reach = wanted.adjusted(-overlap, -overlap, overlap, overlap);
  const int first = int(std::floor(wanted.top() / kBandHeight));
  const int last = int(std::ceil(wanted.bottom() / kBandHeight)) - 1;
  m_fills.reset(0.0, kBandHeight, overlap, first, last);
  m_plainBorders.reset(0.0, kBandHeight, overlap, first, last);
  m_borders.reset(0.0, kBandHeight, overlap, first, last);
  const QTransform t = transform.worldToScreen(0.0);
  const int level = ProjectedRing::levelFor(transform.camera().zoom, painter.device()->devicePixelRatioF());
  const int borderLevel = level - kBorderLevelsBelow;
  const PolygonDesc* plain = markPlainBorders();
  for (size_t i = 0; i < m_polygons.size(); ++i) {
    const PolygonDesc& desc = m_polygons[i];
    if (isFilled(desc)) slicePolygon(i, t, level, area, reach, m_fills);
    if (isBordered(desc) && !m_plain[i]) slicePolygon(i, t, borderLevel, area, reach, m_borders);
  }
  if (plain) {
    if (!m_lines) m_lines = std::make_unique<BorderLines>(m_rings);
    const std::vector<BorderLines::Line>& lines = m_lines->lines();
    for (size_t k = 0; k < lines.size(); ++k) {
      const BorderLines::Line& line = lines[k];
      if (std::none_of(line.owners.begin(), line.owners.end(), [this](size_t i) { return bool(m_plain[i]); })) continue;
      slicePoints(line.points.atLevel(borderLevel), line.points.bounds(), t, area, reach, false, k, m_plainBorders);
    }
  }
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  for (int band = first; band <= last; ++band) paintBand(band, painter, plain);
  painter.restore();
}
