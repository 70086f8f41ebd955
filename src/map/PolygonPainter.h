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
// partial repaints match whole ones. Painting is cut in two: `prepare` cuts the rings into bands,
// on one thread; `paintRows` paints bands, on any number of threads at once, each with scratch of
// its own, into rows that do not overlap.
class PolygonPainter {
 public:
  // Height of the strips the layer is painted in: the rasteriser slows down sharply on one tall
  // shape with many edges.
  static constexpr double kBandHeight = 64.0;

  // Buffers one thread paints with, reused from one paint to the next.
  struct Scratch {
    QPainterPath path;
    HairlineStroke hairlines;
  };

  // Paints the painter's clip (or the whole view) on this thread.
  void paint(QPainter& painter, const MapTransform& transform, const PolygonSnapshot& snapshot);

  // Cuts the rings for painting `wanted` (logical pixels of the view) at `pixelRatio`.
  void prepare(const MapTransform& transform, const PolygonSnapshot& snapshot, const QRectF& wanted,
               qreal pixelRatio);
  // Paints the prepared bands within rows [top, bottom), which lie on band boundaries.
  void paintRows(QPainter& painter, const PolygonSnapshot& snapshot, double top, double bottom,
                 Scratch& scratch) const;

 private:
  // Cuts the polygon's rings that reach `reach`, simplified for `level`, into `slicer`'s bands.
  void slicePolygon(const PolygonSnapshot& snapshot, size_t index, const QTransform& t, int level,
                    const QRectF& area, const QRectF& reach, BandSlicer& slicer);
  void paintBand(const PolygonSnapshot& snapshot, int band, QPainter& painter, Scratch& scratch) const;

  std::vector<QPointF> m_screen;
  std::vector<QPointF> m_clipped;
  RingClipper m_clipper;
  BandSlicer m_fills;
  BandSlicer m_borders;
  Scratch m_scratch;
};
