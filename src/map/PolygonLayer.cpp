#include "map/PolygonLayer.h"

#include <algorithm>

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
  if (polygons == m_snapshot->polygons) return;
  if (const auto restyled = restyledAreas(polygons)) {
    m_snapshot = std::make_shared<const PolygonSnapshot>(PolygonSnapshot{std::move(polygons), m_snapshot->rings});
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
    if (const RingGroup* group = wholeGroup(p.holes, own)) {
      own.resize(1);
      own.insert(own.end(), group->outline.begin(), group->outline.end());
    }
    rings.push_back(std::move(own));
  }
  m_ringCache->project(fresh);
  m_snapshot = std::make_shared<const PolygonSnapshot>(PolygonSnapshot{std::move(polygons), std::move(rings)});
  m_ringCache->prune();
  emit changed();
}

const RingGroup* PolygonLayer::wholeGroup(const std::vector<std::shared_ptr<const Ring>>& holes,
                                          const std::vector<std::shared_ptr<const ProjectedRing>>& projected) {
  if (holes.empty()) return nullptr;
  const RingGroup* group = projected[1]->group();
  if (!group || group->rings.size() != holes.size()) return nullptr;
  for (size_t i = 0; i < holes.size(); ++i) {
    if (holes[i] != group->rings[i] || projected[i + 1]->group() != group) return nullptr;
  }
  return group;
}

std::optional<std::vector<std::pair<QRectF, double>>> PolygonLayer::restyledAreas(
    const std::vector<PolygonDesc>& after) const {
  const std::vector<PolygonDesc>& before = m_snapshot->polygons;
  if (before.size() != after.size()) return std::nullopt;
  std::vector<std::pair<QRectF, double>> areas;
  for (size_t i = 0; i < after.size(); ++i) {
    const PolygonDesc& was = before[i];
    const PolygonDesc& now = after[i];
    if (was.outline != now.outline || was.holes != now.holes) return std::nullopt;
    if (was == now) continue;
    QRectF area;
    for (const auto& ring : m_snapshot->rings[i]) area |= ring->bounds();
    // A border reaches half its width beyond the outline; antialiasing a pixel more.
    areas.emplace_back(area, std::max(was.borderWidth, now.borderWidth) / 2.0 + 2.0);
  }
  return areas;
}

void PolygonLayer::paint(QPainter& painter, const MapTransform& transform) {
  m_painter.paint(painter, transform, *m_snapshot);
}
