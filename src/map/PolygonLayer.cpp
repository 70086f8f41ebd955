#include "map/PolygonLayer.h"

#include "geo/Mercator.h"

#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cmath>

namespace {

// Rings are projected at this zoom; a frame only scales and moves them.
constexpr double kReferenceZoom = 0.0;

void project(PolygonLayer::Projected& slot) {
  const Ring& ring = *slot.ring;
  slot.world.reserve(ring.size());
  double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
  for (GeoPoint p : ring) {
    p.latitude = std::clamp(p.latitude, -kMercatorMaxLatitude, kMercatorMaxLatitude);
    const WorldPoint w = mercatorProject(p, kReferenceZoom);
    slot.world.emplace_back(w.x, w.y);
    minX = std::min(minX, w.x);
    minY = std::min(minY, w.y);
    maxX = std::max(maxX, w.x);
    maxY = std::max(maxY, w.y);
  }
  if (!ring.empty()) slot.bounds = QRectF(QPointF(minX, minY), QPointF(maxX, maxY));
}

}  // namespace

const PolygonLayer::Projected* PolygonLayer::projected(const std::shared_ptr<const Ring>& ring,
                                                       std::vector<Projected*>& fresh) {
  auto& slot = m_cache[ring.get()];
  if (!slot) {
    slot = std::make_unique<Projected>();
    slot->ring = ring;
    fresh.push_back(slot.get());
  }
  return slot.get();
}

void PolygonLayer::setPolygons(std::vector<PolygonDesc> polygons) {
  for (PolygonDesc& p : polygons) {
    if (!p.outline) p.outline = std::make_shared<const Ring>();
    std::erase(p.holes, nullptr);
  }
  // Rebuilds of the screen hand over the same polygons whenever something else changed; repainting
  // them would cost a whole vector frame.
  if (polygons == m_polygons) return;
  if (const auto restyled = restyledArea(m_polygons, polygons)) {
    m_polygons = std::move(polygons);
    emit changedWithin(restyled->first, restyled->second);
    return;
  }
  // Keep the projections of rings still in use, drop the rest.
  std::unordered_map<const Ring*, std::unique_ptr<Projected>> previous;
  previous.swap(m_cache);
  std::vector<Projected*> fresh;
  const auto reuse = [&](const std::shared_ptr<const Ring>& ring) {
    auto it = previous.find(ring.get());
    if (it != previous.end()) m_cache.emplace(ring.get(), std::move(it->second));
    return projected(ring, fresh);
  };
  m_rings.clear();
  m_rings.reserve(polygons.size());
  for (const PolygonDesc& p : polygons) {
    std::vector<const Projected*> rings{reuse(p.outline)};
    for (const auto& hole : p.holes) rings.push_back(reuse(hole));
    m_rings.push_back(std::move(rings));
  }
  // The first list brings tens of thousands of vertices; they are projected on every core.
  QtConcurrent::blockingMap(fresh, [](Projected* slot) { project(*slot); });
  m_projections += qint64(fresh.size());
  m_polygons = std::move(polygons);
  emit changed();
}

std::optional<std::pair<QRectF, double>> PolygonLayer::restyledArea(
    const std::vector<PolygonDesc>& before, const std::vector<PolygonDesc>& after) const {
  if (before.size() != after.size()) return std::nullopt;
  QRectF area;
  double reach = 0.0;
  for (size_t i = 0; i < after.size(); ++i) {
    const PolygonDesc& was = before[i];
    const PolygonDesc& now = after[i];
    if (was.outline != now.outline || was.holes != now.holes) return std::nullopt;
    if (was == now) continue;
    for (const Projected* ring : m_rings[i]) area |= ring->bounds;
    reach = std::max({reach, was.borderWidth, now.borderWidth});
  }
  // A border reaches half its width beyond the outline; antialiasing a pixel more.
  return std::make_pair(area, reach / 2.0 + 2.0);
}

void PolygonLayer::toScreen(const Projected& ring, const QTransform& t) {
  const double m11 = t.m11(), m12 = t.m12(), m21 = t.m21(), m22 = t.m22();
  const double dx = t.dx(), dy = t.dy();
  const size_t n = ring.world.size();
  ScreenRing out{m_screen.size(), m_screen.size(), t.mapRect(ring.bounds)};
  QPointF last;
  for (size_t i = 0; i < n; ++i) {
    const QPointF& w = ring.world[i];
    const QPointF s(m11 * w.x() + m21 * w.y() + dx, m12 * w.x() + m22 * w.y() + dy);
    if (i > 0 && i + 1 < n) {
      const QPointF d = s - last;
      if (d.x() * d.x() + d.y() * d.y() < 1.0) continue;
    }
    m_screen.push_back(s);
    last = s;
  }
  out.end = m_screen.size();
  if (out.end > out.begin) m_screenRings.push_back(out);
}

void PolygonLayer::appendClipped(const ScreenRing& ring, const QRectF& clip) {
  if (clip.contains(ring.box)) {
    m_points.insert(m_points.end(), m_screen.begin() + qsizetype(ring.begin),
                    m_screen.begin() + qsizetype(ring.end));
  } else {
    m_clipper.clip(m_screen.data() + ring.begin, ring.end - ring.begin, clip, m_points);
  }
}

void PolygonLayer::fill(const PolygonDesc& desc, const QRectF& area, QPainter& painter) {
  // Each ring is its own subpath; the rasteriser cuts holes by the even-odd rule. Filled band by
  // band, as the rasteriser slows down sharply on one tall shape with many edges; bands meet on
  // whole pixel rows, so they leave no seams.
  QRectF extent;
  for (const ScreenRing& r : m_screenRings) extent |= r.box;
  extent &= area;
  if (extent.isEmpty()) return;
  for (double y = std::floor(extent.top()); y < extent.bottom(); y += kBandHeight) {
    const QRectF band(area.left(), y, area.width(), kBandHeight);
    m_path.clear();
    m_path.setFillRule(Qt::OddEvenFill);
    for (const ScreenRing& r : m_screenRings) {
      if (!r.box.intersects(band)) continue;
      m_points.clear();
      appendClipped(r, band);
      if (m_points.empty()) continue;
      m_path.moveTo(m_points.front());
      for (size_t k = 1; k < m_points.size(); ++k) m_path.lineTo(m_points[k]);
      m_path.closeSubpath();
    }
    painter.fillPath(m_path, desc.fillColor);
  }
}

void PolygonLayer::stroke(const PolygonDesc& desc, const QRectF& area, QPainter& painter) {
  painter.setPen(QPen(desc.borderColor, desc.borderWidth, Qt::SolidLine, desc.cap, desc.join));
  painter.setBrush(Qt::NoBrush);
  for (const ScreenRing& r : m_screenRings) {
    if (!r.box.intersects(area)) continue;
    m_points.clear();
    appendClipped(r, area);
    painter.drawPolygon(m_points.data(), int(m_points.size()));
  }
}

void PolygonLayer::paint(QPainter& painter, const MapTransform& transform) {
  const QTransform t = transform.worldToScreen(kReferenceZoom);
  // A clip narrows the work to the part being repainted.
  QRectF view(QPointF(0, 0), transform.viewSize());
  if (painter.hasClipping()) view &= painter.clipBoundingRect();
  if (view.isEmpty()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  for (size_t i = 0; i < m_polygons.size(); ++i) {
    const PolygonDesc& desc = m_polygons[i];
    const bool filled = desc.filled && desc.fillColor.alpha() > 0;
    const bool bordered = desc.borderWidth > 0.0 && desc.borderColor.alpha() > 0;
    if (!filled && !bordered) continue;
    // Whatever is cut away lies beyond the view by more than half a border.
    const double margin = desc.borderWidth / 2.0 + 2.0;
    const QRectF area = view.adjusted(-margin, -margin, margin, margin);
    m_screen.clear();
    m_screenRings.clear();
    for (const Projected* ring : m_rings[i]) {
      if (!ring->world.empty() && t.mapRect(ring->bounds).intersects(area)) toScreen(*ring, t);
    }
    if (m_screenRings.empty()) continue;
    if (filled) fill(desc, area, painter);
    if (bordered) stroke(desc, area, painter);
  }
  painter.restore();
}
