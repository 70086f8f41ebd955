#pragma once

#include "map/MapLayer.h"
#include "map/PolygonPainter.h"
#include "map/RingCache.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

// Polygons with even-odd holes. Rings are projected once, when first seen (recognised by their
// address), simplified once per zoom level, and only transformed while painting. Each change makes
// a new snapshot; the view's render jobs paint snapshots on their own thread.
class PolygonLayer : public MapLayer {
  Q_OBJECT
 public:
  // `rings` is shared with the view's other layers; a layer of its own makes its own.
  explicit PolygonLayer(QObject* parent = nullptr);
  PolygonLayer(std::shared_ptr<RingCache> rings, QObject* parent);

  // Emits changedWithin for each polygon whose style alone differs from the last list (the hover
  // and selection restyles), changed when rings differ.
  void setPolygons(std::vector<PolygonDesc> polygons);
  const std::vector<PolygonDesc>& polygons() const { return m_snapshot->polygons; }
  std::shared_ptr<const PolygonSnapshot> snapshot() const { return m_snapshot; }

  // Paints the current snapshot on this thread.
  void paint(QPainter& painter, const MapTransform& transform) override;

  qint64 projectionCount() const { return m_ringCache->projectionCount(); }

 private:
  // The world area and border reach of each polygon restyled from `before` to `after`, or nothing
  // when the rings themselves differ. Apart, so two distant polygons do not repaint what lies
  // between them.
  std::optional<std::vector<std::pair<QRectF, double>>> restyledAreas(
      const std::vector<PolygonDesc>& after) const;
  // The group whose rings `holes` are, all in its order, projected as `projected` (after the
  // outline): cut out together, they leave what its outline leaves, from half the edges or fewer.
  static const RingGroup* wholeGroup(const std::vector<std::shared_ptr<const Ring>>& holes,
                                     const std::vector<std::shared_ptr<const ProjectedRing>>& projected);

  std::shared_ptr<RingCache> m_ringCache;
  std::shared_ptr<const PolygonSnapshot> m_snapshot = std::make_shared<const PolygonSnapshot>();
  PolygonPainter m_painter;
};
