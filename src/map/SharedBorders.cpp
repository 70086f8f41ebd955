#include "map/SharedBorders.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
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

  // The outline is made of stretches of the rings rather than a copy of their vertices: detailed
  // boundaries would hold half a million more.
  auto group = std::make_shared<RingGroup>();
  group->rings = rings;
  group->arcCount = arcs.size();
  for (const std::vector<ArcTopology::Use>& loop : topology.outline()) {
    std::vector<ProjectedRing::Stretch> stretches;
    std::size_t corners = 0;
    for (const ArcTopology::Use& use : loop) {
      const ArcTopology::Arc& arc = arcs[use.arc];
      const Ring& ring = *rings[arc.ring];
      // The use's vertices but its last, read along the ring or against it.
      const bool backwards = arc.reversed != use.reversed;
      stretches.push_back({&ring, backwards ? arc.first + 1 : arc.first, arc.count - 1,
                           ArcTopology::cornerCount(ring), backwards});
      corners += arc.count - 1;
    }
    std::vector<std::int8_t> firstLevel(corners);
    const QRectF bounds = assemble(topology, ranked, loop, 0, corners, firstLevel);
    group->outline.push_back(std::make_shared<const ProjectedRing>(std::move(stretches), std::move(firstLevel), bounds));
  }

  SharedBorders made;
  made.group = group;
  made.rings.reserve(rings.size());
  for (std::size_t r = 0; r < rings.size(); ++r) {
    const Ring& ring = *rings[r];
    const std::size_t n = ArcTopology::cornerCount(ring);
    std::vector<std::int8_t> firstLevel(ring.size());
    const ArcTopology::RingArcs& own = topology.ringArcs(r);
    const QRectF bounds = assemble(topology, ranked, own.uses, own.start, n, firstLevel);
    if (ring.size() > n) firstLevel[n] = firstLevel[0];
    std::vector<ProjectedRing::ArcStart> starts;
    starts.reserve(own.uses.size());
    std::size_t at = own.start;
    for (const ArcTopology::Use& use : own.uses) {
      starts.push_back({std::uint32_t(at % n), std::uint32_t(use.arc), topology.useCounts()[use.arc] > 1});
      at += arcs[use.arc].count - 1;
    }
    std::sort(starts.begin(), starts.end(), [](const auto& a, const auto& b) { return a.vertex < b.vertex; });
    made.rings.push_back(
        std::make_shared<const ProjectedRing>(rings[r], std::move(firstLevel), bounds, group, std::move(starts)));
  }
  return made;
}
