#pragma once

#include "map/HairlineStroke.h"
#include "map/MapLayer.h"
#include "map/RingCache.h"
#include "map/RingClip.h"

#include <QColor>
#include <QPainterPath>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

// Rings are shared and immutable, so a description list can be rebuilt cheaply on every change.
struct PolygonDesc {
  std::shared_ptr<const Ring> outline;
  std::vector<std::shared_ptr<const Ring>> holes;
  QColor fillColor;
  bool filled = true;
  QColor borderColor;
  double borderWidth = 0.0;
  Qt::PenCapStyle cap = Qt::RoundCap;
  Qt::PenJoinStyle join = Qt::RoundJoin;

  friend bool operator==(const PolygonDesc&, const PolygonDesc&) = default;
};

// Polygons with even-odd holes. Rings are projected once, when first seen (recognised by their
// address), simplified once per zoom level, and only transformed while painting. Borders follow
// rings simplified further than fills: they are wider than what that leaves out. What a part of
// the view shows does not depend on which part is painted, so partial repaints match whole ones.
class PolygonLayer : public MapLayer {
  Q_OBJECT
 public:
  // `rings` is shared with the view's other layers; a layer of its own makes its own.
  explicit PolygonLayer(QObject* parent = nullptr);
  PolygonLayer(std::shared_ptr<RingCache> rings, QObject* parent);

  // Emits changedWithin for each polygon whose style alone differs from the last list (the hover
  // and selection restyles), changed when rings differ.
  void setPolygons(std::vector<PolygonDesc> polygons);
  const std::vector<PolygonDesc>& polygons() const { return m_polygons; }

  void paint(QPainter& painter, const MapTransform& transform) override;

  qint64 projectionCount() const { return m_ringCache->projectionCount(); }

  // Height of the strips the layer is painted in: the rasteriser slows down sharply on one tall
  // shape with many edges.
  static constexpr double kBandHeight = 64.0;

 private:
  // The world area and border reach of each polygon restyled from `before` to `after`, or nothing
  // when the rings themselves differ. Apart, so two distant polygons do not repaint what lies
  // between them.
  std::optional<std::vector<std::pair<QRectF, double>>> restyledAreas(
      const std::vector<PolygonDesc>& before, const std::vector<PolygonDesc>& after) const;
  // The group whose rings `holes` are, all in its order, projected as `projected` (after the
  // outline): cut out together, they leave what its outline leaves, from half the edges or fewer.
  static const RingGroup* wholeGroup(const std::vector<std::shared_ptr<const Ring>>& holes,
                                     const std::vector<std::shared_ptr<const ProjectedRing>>& projected);
  // Cuts the polygon's rings that reach `reach`, simplified for `level`, into `slicer`'s bands.
  void slicePolygon(size_t index, const QTransform& t, int level, const QRectF& area,
                    const QRectF& reach, BandSlicer& slicer);
  void paintBand(int band, QPainter& painter);

  std::shared_ptr<RingCache> m_ringCache;
  std::vector<PolygonDesc> m_polygons;
  std::vector<std::vector<std::shared_ptr<const ProjectedRing>>> m_rings;  // outline then holes
  // Reused frame to frame.
  std::vector<QPointF> m_screen;
  std::vector<QPointF> m_clipped;
  QPainterPath m_path;
  RingClipper m_clipper;
  HairlineStroke m_hairlines;
  BandSlicer m_fills;
  BandSlicer m_borders;
};
