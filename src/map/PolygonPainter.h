#pragma once

#include "map/HairlineStroke.h"
#include "map/MapTransform.h"
#include "map/RingCache.h"
#include "map/RingClip.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>

#include <memory>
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

// What a polygon layer draws, frozen: its polygons and their projected rings (outline then holes).
// Never changed once made, so a render job on another thread can paint it while the layer moves on.
struct PolygonSnapshot {
  std::vector<PolygonDesc> polygons;
  std::vector<std::vector<std::shared_ptr<const ProjectedRing>>> rings;
};

// Paints a snapshot. Borders follow rings simplified further than fills: they are wider than what
// that leaves out. What a part of the view shows does not depend on which part is painted, so
// partial repaints match whole ones. Holds only buffers reused from one paint to the next; one
// painter paints on one thread at a time.
class PolygonPainter {
 public:
  // Height of the strips the layer is painted in: the rasteriser slows down sharply on one tall
  // shape with many edges.
  static constexpr double kBandHeight = 64.0;

  void paint(QPainter& painter, const MapTransform& transform, const PolygonSnapshot& snapshot);

 private:
  // Cuts the polygon's rings that reach `reach`, simplified for `level`, into `slicer`'s bands.
  void slicePolygon(const PolygonSnapshot& snapshot, size_t index, const QTransform& t, int level,
                    const QRectF& area, const QRectF& reach, BandSlicer& slicer);
  void paintBand(const PolygonSnapshot& snapshot, int band, QPainter& painter);

  std::vector<QPointF> m_screen;
  std::vector<QPointF> m_clipped;
  QPainterPath m_path;
  RingClipper m_clipper;
  HairlineStroke m_hairlines;
  BandSlicer m_fills;
  BandSlicer m_borders;
};
