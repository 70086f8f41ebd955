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

// Paints a snapshot: every fill, in order, then every border over them, narrower ones first, so
// the widest border along a line is drawn on top. Where rings were ranked along their arcs, a
// border that several rings share is stroked once, by the widest of them (the later of equals).
// Borders follow rings simplified further than fills: they are wider than what that leaves out.
// What a part of the view shows does not depend on which part is painted, so partial repaints
// match whole ones. Painting is cut in two: `prepare` cuts the rings into bands, on one thread;
// `paintRows` paints bands, on any number of threads at once, each with scratch of its own, into
// rows that do not overlap.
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
  // The ring stroking an arc, and how wide.
  struct ArcOwner {
    const ProjectedRing* ring = nullptr;
    double width = 0.0;
  };
  struct GroupOwners {
    const RingGroup* group = nullptr;
    std::vector<ArcOwner> arcs;
  };

  // Cuts the polygon's rings that reach `reach`, simplified for `level`, into the fills' bands.
  void sliceFills(const PolygonSnapshot& snapshot, size_t index, const QTransform& t, int level,
                  const QRectF& area, const QRectF& reach);
  // Cuts the borders the polygon's rings stroke into the borders' bands: a whole ring, or the runs
  // of the arcs it owns.
  void sliceBorders(const PolygonSnapshot& snapshot, size_t index, const QTransform& t, int level,
                    const QRectF& area, const QRectF& reach);
  // `m_screen`: the world points through `t`.
  void toScreen(const std::vector<QPointF>& world, const QTransform& t);
  void sliceClosed(const QRectF& box, const QRectF& area, BandSlicer& slicer, size_t tag);
  void sliceOpen(const QRectF& box, const QRectF& area, size_t tag);
  // Owners of each arc of the rings' groups, once every bordered polygon has claimed its arcs.
  void claimArcs(const PolygonSnapshot& snapshot);
  std::vector<ArcOwner>* ownersOf(const RingGroup* group);
  void paintBand(const PolygonSnapshot& snapshot, int band, QPainter& painter, Scratch& scratch) const;

  std::vector<QPointF> m_screen;
  std::vector<QPointF> m_clipped;
  std::vector<QPointF> m_run;
  std::vector<size_t> m_runEnds;
  std::vector<GroupOwners> m_owners;
  std::vector<size_t> m_borderOrder;
  RingClipper m_clipper;
  BandSlicer m_fills;
  BandSlicer m_borders;
  Scratch m_scratch;
};
