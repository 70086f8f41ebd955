#pragma once

#include "geo/GeoTypes.h"

#include <QPointF>
#include <QRectF>

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

struct RingGroup;

// A ring in world pixels at zoom 0, with its bounding box, simplified per zoom level: a level
// keeps the vertices that hold the outline within a fraction of a device pixel at that level.
// Only the levels in use keep projected vertices; the whole projection is not kept beside the
// ring, which would double the memory of detailed boundaries.
class ProjectedRing {
 public:
  // `count` vertices of `ring` from `first` on, wrapping past its `corners`, backwards when
  // `reversed`.
  struct Stretch {
    const Ring* ring = nullptr;
    std::size_t first = 0;
    std::size_t count = 0;
    std::size_t corners = 0;
    bool reversed = false;
  };

  // Where one of the ring's arcs (see SharedBorders) begins: the vertex, the arc's number in the
  // ring's group, and whether other rings (or the ring elsewhere) run along it too.
  struct ArcStart {
    std::uint32_t vertex = 0;
    std::uint32_t arc = 0;
    bool shared = false;
  };
  // The vertices kept at a level. The arcs begin at `arcStarts` (indices of `points`, in the order
  // of the ring's arc starts) and run along the ring, past its `corners` points (a closing repeat
  // of the first point left out) back to the first.
  struct Simplified {
    std::vector<QPointF> points;
    std::vector<std::uint32_t> arcStarts;
    std::size_t corners = 0;
  };

  explicit ProjectedRing(std::shared_ptr<const Ring> ring) : m_ring(std::move(ring)) {}
  // A ring ranked elsewhere: `firstLevel` holds each vertex's lowest level (see rank), `group` the
  // rings it was ranked with, if any, and `arcStarts` where its arcs begin, by ascending vertex,
  // each kept at every level.
  ProjectedRing(std::shared_ptr<const Ring> ring, std::vector<std::int8_t> firstLevel, QRectF bounds,
                std::shared_ptr<const RingGroup> group, std::vector<ArcStart> arcStarts = {})
      : m_ring(std::move(ring)),
        m_firstLevel(std::move(firstLevel)),
        m_bounds(bounds),
        m_group(std::move(group)),
        m_arcStarts(std::move(arcStarts)) {}
  // A ring made of stretches of other rings, which must outlive it; it is no ring of its own.
  ProjectedRing(std::vector<Stretch> stretches, std::vector<std::int8_t> firstLevel, QRectF bounds)
      : m_stretches(std::move(stretches)), m_firstLevel(std::move(firstLevel)), m_bounds(bounds) {}

  // Projects the ring and ranks its vertices; safe to run on rings in parallel.
  void project();
  // The lowest level keeping each of the world points of a chain, both ends at every level.
  static std::vector<std::int8_t> rank(const std::vector<QPointF>& world);
  // A point in world pixels at zoom 0.
  static QPointF toWorld(GeoPoint p);
  static QRectF boundsOf(const std::vector<QPointF>& world);

  bool empty() const { return m_firstLevel.empty(); }
  // Only for a ring of its own.
  const Ring& ring() const { return *m_ring; }
  const RingGroup* group() const { return m_group.get(); }
  const QRectF& bounds() const { return m_bounds; }
  // Its arcs, by ascending first vertex; none for a ring not ranked along arcs.
  const std::vector<ArcStart>& arcStarts() const { return m_arcStarts; }
  // The vertices kept at `level`, projected on first use and kept for a few levels.
  const std::vector<QPointF>& atLevel(int level) const { return simplified(level).points; }
  const Simplified& simplified(int level) const;

  // The level whose tolerance suits a view at `zoom` on a device of `pixelRatio`.
  static int levelFor(double zoom, double pixelRatio);

 private:
  struct Level {
    int level = 0;
    std::uint64_t lastUse = 0;
    Simplified kept;
  };

  std::shared_ptr<const Ring> m_ring;  // keeps the ring's address from being reused while cached
  std::vector<Stretch> m_stretches;  // instead of a ring of its own
  // The lowest level keeping each vertex: the largest tolerance at which it stays (Douglas-Peucker,
  // made monotone) rounded to the levels' tolerances, a byte rather than a double per vertex.
  std::vector<std::int8_t> m_firstLevel;
  QRectF m_bounds;
  mutable std::array<Level, 4> m_levels{};  // fills and borders, at two zooms
  mutable std::uint64_t m_uses = 0;
  std::shared_ptr<const RingGroup> m_group;
  std::vector<ArcStart> m_arcStarts;
};

// Rings ranked together along their arcs (see SharedBorders), and their outline: the loops of the
// arcs used once, made of stretches of the rings. Cut out of a fill together by the even-odd rule,
// the rings leave what the outline leaves, with half the edges or fewer.
struct RingGroup {
  std::vector<std::shared_ptr<const Ring>> rings;  // in order; keeps the outline's stretches alive
  std::vector<std::shared_ptr<const ProjectedRing>> outline;
  std::size_t arcCount = 0;  // the arcs its rings' arc starts number
};

// The projected rings of a view, shared by its polygon layers: the mask's holes are the
// municipalities' rings, so both are projected and simplified once and stay the same shapes.
class RingCache {
 public:
  // The ring's projection; one not seen before (or let go by everyone) is new, listed in `fresh`.
  std::shared_ptr<const ProjectedRing> find(const std::shared_ptr<const Ring>& ring,
                                            std::vector<ProjectedRing*>& fresh);
  // Projects the new rings on every core.
  void project(std::vector<ProjectedRing*>& fresh);
  // Takes rings projected elsewhere (on a worker, say) for the rings they project, unless those
  // are known already. Held only as long as someone else holds them, as every ring here.
  void adopt(const std::vector<std::shared_ptr<const ProjectedRing>>& projected);
  // Forgets rings no layer holds any more.
  void prune();
  // How many rings have been projected so far; lets callers see reuse at work.
  qint64 projectionCount() const { return m_projections; }

 private:
  std::unordered_map<const Ring*, std::weak_ptr<const ProjectedRing>> m_rings;
  qint64 m_projections = 0;
};
