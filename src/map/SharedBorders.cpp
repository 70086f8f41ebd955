#include "map/SharedBorders.h"

#include <QtConcurrent/QtConcurrentRun>

#include <cstdint>

namespace {

struct RankedArc {
  std::vector<std::int8_t> firstLevel;
  QRectF bounds;
};

// A chain of arcs as `firstLevel` of its `n` corners from `start` on, and the chain's bounds.
QRectF assemble(const ArcTopology& topology, const std::vector<RankedArc>& ranked,
                const std::vector<ArcTopology::Use>& uses, std::size_t start, std::size_t n,
                std::vector<std::int8_t>& firstLevel) {
  QRectF bounds;
  std::size_t at = start;
  for (const ArcTopology::Use& use : uses) {
    const RankedArc& arc = ranked[use.arc];
    const std::size_t count = topology.arcs()[use.arc].count;
    for (std::size_t k = 0; k + 1 < count; ++k) {
      firstLevel[(at + k) % n] = arc.firstLevel[use.reversed ? count - 1 - k : k];
    }
    at += count - 1;
    bounds |= arc.bounds;
  }
  return bounds;
}

}  // namespace

SharedBorders SharedBorders::of(const std::vector<std::shared_ptr<const Ring>>& rings) {
  std::vector<const Ring*> pointers;
  pointers.reserve(rings.size());
  for (const auto& ring : rings) pointers.push_back(ring.get());
  const ArcTopology topology(std::move(pointers));
  const std::vector<ArcTopology::Arc>& arcs = topology.arcs();

  std::vector<RankedArc> ranked(arcs.size());
  const auto rankAll = [&](std::size_t first, std::size_t last) {
    std::vector<QPointF> world;
    for (std::size_t a = first; a < last; ++a) {
      world.clear();
      for (std::size_t k = 0; k < arcs[a].count; ++k) world.push_back(ProjectedRing::toWorld(topology.vertex(arcs[a], k)));
      ranked[a] = {ProjectedRing::rank(world), ProjectedRing::boundsOf(world)};
    }
  };
  // Not a blocking map: the pool may have no thread to spare, and a task that has not started is
  // run here when waited for.
  std::size_t vertices = 0;
  for (const auto& arc : arcs) vertices += arc.count;
  std::size_t middle = 0;
  for (std::size_t half = 0; middle < arcs.size() && half < vertices / 2; ++middle) half += arcs[middle].count;
  QFuture<void> other = QtConcurrent::run([&] { rankAll(0, middle); });
  rankAll(middle, arcs.size());
  other.waitForFinished();

  SharedBorders made;
  made.rings.reserve(rings.size());
  for (std::size_t r = 0; r < rings.size(); ++r) {
    const Ring& ring = *rings[r];
    const std::size_t n = ArcTopology::cornerCount(ring);
    std::vector<std::int8_t> firstLevel(ring.size());
    const ArcTopology::RingArcs& own = topology.ringArcs(r);
    const QRectF bounds = assemble(topology, ranked, own.uses, own.start, n, firstLevel);
    if (ring.size() > n) firstLevel[n] = firstLevel[0];
    made.rings.push_back(std::make_shared<const ProjectedRing>(rings[r], std::move(firstLevel), bounds));
  }
  for (const std::vector<ArcTopology::Use>& loop : topology.outline()) {
    auto ring = std::make_shared<Ring>();
    for (const ArcTopology::Use& use : loop) {
      const ArcTopology::Arc& arc = arcs[use.arc];
      for (std::size_t k = 0; k + 1 < arc.count; ++k) ring->push_back(topology.vertex(arc, use.reversed ? arc.count - 1 - k : k));
    }
    std::vector<std::int8_t> firstLevel(ring->size());
    const QRectF bounds = assemble(topology, ranked, loop, 0, ring->size(), firstLevel);
    made.outline.push_back(ring);
    made.outlineProjected.push_back(std::make_shared<const ProjectedRing>(std::move(ring), std::move(firstLevel), bounds));
  }
  return made;
}
