#pragma once

#include "map/MapLayer.h"
#include "map/RingClip.h"

#include <QColor>
#include <QPainterPath>

#include <memory>
#include <optional>
#include <utility>
#include <unordered_map>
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

// Polygons with even-odd holes. Each ring is projected once, when first seen, and only transformed
// while painting; rings are recognised by their address.
class PolygonLayer : public MapLayer {
  Q_OBJECT
 public:
  using MapLayer::MapLayer;

  // Emits changedWithin when only the styles of some polygons differ from the last list (the
  // hover and selection restyles), changed otherwise.
  void setPolygons(std::vector<PolygonDesc> polygons);
  const std::vector<PolygonDesc>& polygons() const { return m_polygons; }

  void paint(QPainter& painter, const MapTransform& transform) override;

  // How many rings have been projected so far; lets callers see reuse at work.
  qint64 projectionCount() const { return m_projections; }

  // A ring in world pixels at the reference zoom, with its bounding box.
  // Height of the strips a fill is painted in.
  static constexpr double kBandHeight = 64.0;

  struct Projected {
    std::shared_ptr<const Ring> ring;  // keeps the address from being reused while cached
    std::vector<QPointF> world;
    QRectF bounds;
  };

 private:
  // The ring's projection; a ring not seen before gets an empty one, listed in `fresh` to be filled.
  const Projected* projected(const std::shared_ptr<const Ring>& ring, std::vector<Projected*>& fresh);
  // The world area and border reach of the polygons restyled from `before` to `after`, or nothing
  // when the rings themselves differ.
  std::optional<std::pair<QRectF, double>> restyledArea(const std::vector<PolygonDesc>& before,
                                                         const std::vector<PolygonDesc>& after) const;
  // A ring's screen points within m_screen, and their bounding box.
  struct ScreenRing {
    size_t begin = 0;
    size_t end = 0;
    QRectF box;
  };

  // Adds the ring's screen points to m_screen, leaving out those within a pixel of the last one.
  void toScreen(const Projected& ring, const QTransform& t);
  // Appends the ring to m_points, clipped to `clip` where it reaches beyond it.
  void appendClipped(const ScreenRing& ring, const QRectF& clip);
  void fill(const PolygonDesc& desc, const QRectF& area, QPainter& painter);
  void stroke(const PolygonDesc& desc, const QRectF& area, QPainter& painter);

  std::vector<PolygonDesc> m_polygons;
  std::vector<std::vector<const Projected*>> m_rings;  // outline then holes, per polygon
  std::unordered_map<const Ring*, std::unique_ptr<Projected>> m_cache;
  std::vector<QPointF> m_points;  // reused frame to frame
  QPainterPath m_path;
  std::vector<QPointF> m_screen;
  std::vector<ScreenRing> m_screenRings;
  RingClipper m_clipper;
  qint64 m_projections = 0;
};
