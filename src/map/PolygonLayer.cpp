#include "map/PolygonLayer.h"

#include "geo/Mercator.h"

#include <algorithm>

namespace {

// Rings are projected at this zoom; a frame only scales and moves them.
constexpr double kReferenceZoom = 0.0;

}  // namespace

const PolygonLayer::Projected* PolygonLayer::projected(const std::shared_ptr<const Ring>& ring) {
  auto& slot = m_cache[ring.get()];
  if (slot) return slot.get();
  slot = std::make_unique<Projected>();
  slot->ring = ring;
  slot->world.reserve(ring->size());
  double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
  for (GeoPoint p : *ring) {
    p.latitude = std::clamp(p.latitude, -kMercatorMaxLatitude, kMercatorMaxLatitude);
    const WorldPoint w = mercatorProject(p, kReferenceZoom);
    slot->world.emplace_back(w.x, w.y);
    minX = std::min(minX, w.x);
    minY = std::min(minY, w.y);
    maxX = std::max(maxX, w.x);
    maxY = std::max(maxY, w.y);
  }
  if (!ring->empty()) slot->bounds = QRectF(QPointF(minX, minY), QPointF(maxX, maxY));
  ++m_projections;
  return slot.get();
}

void PolygonLayer::setPolygons(std::vector<PolygonDesc> polygons) {
  // Keep the projections of rings still in use, drop the rest.
  std::unordered_map<const Ring*, std::unique_ptr<Projected>> previous;
  previous.swap(m_cache);
  const auto reuse = [&](const std::shared_ptr<const Ring>& ring) {
    auto it = previous.find(ring.get());
    if (it != previous.end()) m_cache.emplace(ring.get(), std::move(it->second));
    return projected(ring);
  };
  m_rings.clear();
  m_rings.reserve(polygons.size());
  for (PolygonDesc& p : polygons) {
    if (!p.outline) p.outline = std::make_shared<const Ring>();
    std::erase(p.holes, nullptr);
    std::vector<const Projected*> rings{reuse(p.outline)};
    for (const auto& hole : p.holes) rings.push_back(reuse(hole));
    m_rings.push_back(std::move(rings));
  }
  m_polygons = std::move(polygons);
  emit changed();
}

void PolygonLayer::appendScreen(const Projected& ring, const QTransform& t) {
  const double m11 = t.m11(), m12 = t.m12(), m21 = t.m21(), m22 = t.m22();
  const double dx = t.dx(), dy = t.dy();
  const size_t n = ring.world.size();
  QPointF last;
  for (size_t i = 0; i < n; ++i) {
    const QPointF& w = ring.world[i];
    const QPointF s(m11 * w.x() + m21 * w.y() + dx, m12 * w.x() + m22 * w.y() + dy);
    if (i > 0 && i + 1 < n) {
      const QPointF d = s - last;
      if (d.x() * d.x() + d.y() * d.y() < 1.0) continue;
    }
    m_points.push_back(s);
    last = s;
  }
}

void PolygonLayer::paint(QPainter& painter, const MapTransform& transform) {
  const QTransform t = transform.worldToScreen(kReferenceZoom);
  const QRectF view(QPointF(0, 0), transform.viewSize());
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  for (size_t i = 0; i < m_polygons.size(); ++i) {
    const PolygonDesc& desc = m_polygons[i];
    const std::vector<const Projected*>& rings = m_rings[i];
    const double margin = desc.borderWidth / 2.0 + 1.0;
    const QRectF area = view.adjusted(-margin, -margin, margin, margin);
    const auto inView = [&](const Projected* r) {
      return !r->world.empty() && t.mapRect(r->bounds).intersects(area);
    };

    // Fill: the outline, then each hole joined to the outline's first point and back again, so
    // the joining edges cancel out under the even-odd rule.
    if (desc.filled && desc.fillColor.alpha() > 0 && inView(rings.front())) {
      m_points.clear();
      appendScreen(*rings.front(), t);
      const QPointF start = m_points.front();
      for (size_t h = 1; h < rings.size(); ++h) {
        if (!inView(rings[h])) continue;
        const size_t first = m_points.size();
        appendScreen(*rings[h], t);
        m_points.push_back(m_points[first]);
        m_points.push_back(start);
      }
      painter.setPen(Qt::NoPen);
      painter.setBrush(desc.fillColor);
      painter.drawPolygon(m_points.data(), int(m_points.size()), Qt::OddEvenFill);
    }

    if (desc.borderWidth > 0.0 && desc.borderColor.alpha() > 0) {
      QPen pen(desc.borderColor, desc.borderWidth, Qt::SolidLine, desc.cap, desc.join);
      painter.setPen(pen);
      painter.setBrush(Qt::NoBrush);
      for (const Projected* ring : rings) {
        if (!inView(ring)) continue;
        m_points.clear();
        appendScreen(*ring, t);
        painter.drawPolygon(m_points.data(), int(m_points.size()));
      }
    }
  }
  painter.restore();
}
