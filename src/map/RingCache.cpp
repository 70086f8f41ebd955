#include "map/RingCache.h"

#include "geo/Mercator.h"

#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// How far a simplified outline may stray, in device pixels at its level: small enough that
// antialiased edges come out as from the raw ring.
constexpr double kTolerancePx = 0.1;
// Vertices ranked together at most; keeps the ranking near linear on any input.
constexpr size_t kStretch = 256;
constexpr int kLowestLevel = -8;
constexpr int kHighestLevel = 40;
constexpr double kAlways = std::numeric_limits<double>::infinity();

double distanceToSegment(QPointF p, QPointF a, QPointF b) {
  const QPointF ab = b - a;
  const double length2 = ab.x() * ab.x() + ab.y() * ab.y();
  double t = length2 > 0.0 ? ((p.x() - a.x()) * ab.x() + (p.y() - a.y()) * ab.y()) / length2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  const QPointF d = p - (a + t * ab);
  return std::sqrt(d.x() * d.x() + d.y() * d.y());
}

double toleranceAt(int level) { return std::ldexp(kTolerancePx, -level); }

// The lowest level whose tolerance a vertex staying below `keepBelow` beats: it is kept at that
// level and every higher one. Levels in use lie well inside the byte's range.
std::int8_t firstLevelKeeping(double keepBelow) {
  constexpr int kFirst = std::numeric_limits<std::int8_t>::min();
  constexpr int kNever = std::numeric_limits<std::int8_t>::max();
  if (keepBelow > toleranceAt(kFirst)) return std::int8_t(kFirst);
  if (!(keepBelow > toleranceAt(kNever - 1))) return std::int8_t(kNever);
  int level = std::clamp(int(std::floor(std::log2(kTolerancePx / keepBelow))) + 1, kFirst + 1,
                         kNever - 1);
  // The logarithm can be off by one either way near a power of two.
  while (keepBelow > toleranceAt(level - 1)) --level;
  while (!(keepBelow > toleranceAt(level))) ++level;
  return std::int8_t(level);
}

}  // namespace

QPointF ProjectedRing::toWorld(GeoPoint p) {
  p.latitude = std::clamp(p.latitude, -kMercatorMaxLatitude, kMercatorMaxLatitude);
  const WorldPoint w = mercatorProject(p, 0.0);
  return {w.x, w.y};
}

int ProjectedRing::levelFor(double zoom, double pixelRatio) {
  const double level = std::ceil(zoom + std::log2(std::max(pixelRatio, 1e-3)));
  if (!std::isfinite(level)) return kHighestLevel;
  return int(std::clamp(level, double(kLowestLevel), double(kHighestLevel)));
}

void ProjectedRing::project() {
  const Ring& ring = *m_ring;
  // Needed only while ranking.
  std::vector<QPointF> world;
  world.reserve(ring.size());
  for (const GeoPoint& p : ring) world.push_back(toWorld(p));
  m_bounds = boundsOf(world);
  m_firstLevel = rank(world);
}

QRectF ProjectedRing::boundsOf(const std::vector<QPointF>& world) {
  if (world.empty()) return {};
  double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
  for (const QPointF& w : world) {
    minX = std::min(minX, w.x());
    minY = std::min(minY, w.y());
    maxX = std::max(maxX, w.x());
    maxY = std::max(maxY, w.y());
  }
  return QRectF(QPointF(minX, minY), QPointF(maxX, maxY));
}

std::vector<std::int8_t> ProjectedRing::rank(const std::vector<QPointF>& world) {
  // Douglas-Peucker over stretches of the ring: a vertex splitting a stretch at distance d stays
  // for every tolerance below d, capped by the split above it so that tolerances nest.
  const size_t n = world.size();
  std::vector<double> keepBelow(n, 0.0);
  if (n == 0) return {};
  struct Span {
    size_t a, b;
    double cap;
  };
  std::vector<Span> todo;
  keepBelow[0] = kAlways;
  for (size_t a = 0; a + 1 < n; a += kStretch) {
    const size_t b = std::min(a + kStretch, n - 1);
    keepBelow[b] = kAlways;
    todo.push_back({a, b, kAlways});
  }
  while (!todo.empty()) {
    const Span s = todo.back();
    todo.pop_back();
    if (s.b - s.a < 2) continue;
    size_t far = s.a + 1;
    double farthest = -1.0;
    for (size_t k = s.a + 1; k < s.b; ++k) {
      const double d = distanceToSegment(world[k], world[s.a], world[s.b]);
      if (d > farthest) {
        farthest = d;
        far = k;
      }
    }
    const double keep = std::min(std::max(farthest, 0.0), s.cap);
    keepBelow[far] = keep;
    todo.push_back({s.a, far, keep});
    todo.push_back({far, s.b, keep});
  }
  std::vector<std::int8_t> firstLevel(n);
  std::transform(keepBelow.begin(), keepBelow.end(), firstLevel.begin(), firstLevelKeeping);
  return firstLevel;
}

const ProjectedRing::Simplified& ProjectedRing::simplified(int level) const {
  ++m_uses;
  Level* oldest = &m_levels[0];
  for (Level& l : m_levels) {
    if (l.lastUse != 0 && l.level == level) {
      l.lastUse = m_uses;
      return l.kept;
    }
    if (l.lastUse < oldest->lastUse) oldest = &l;
  }
  oldest->level = level;
  oldest->lastUse = m_uses;
  Simplified& kept = oldest->kept;
  kept.points.clear();
  kept.arcStarts.clear();
  const auto keeps = [level](std::int8_t first) { return level >= first; };
  kept.points.reserve(size_t(std::count_if(m_firstLevel.begin(), m_firstLevel.end(), keeps)));
  if (m_ring) {
    const Ring& ring = *m_ring;
    const size_t corners = ring.size() >= 2 && ring.front() == ring.back() ? ring.size() - 1 : ring.size();
    auto arc = m_arcStarts.begin();
    for (size_t i = 0; i < m_firstLevel.size(); ++i) {
      if (i == corners) kept.corners = kept.points.size();
      if (arc != m_arcStarts.end() && arc->vertex == i) {
        kept.arcStarts.push_back(std::uint32_t(kept.points.size()));
        ++arc;
      }
      if (keeps(m_firstLevel[i])) kept.points.push_back(toWorld(ring[i]));
    }
    if (corners == m_firstLevel.size()) kept.corners = kept.points.size();
    return kept;
  }
  size_t i = 0;
  for (const Stretch& s : m_stretches) {
    for (size_t k = 0; k < s.count; ++k, ++i) {
      if (!keeps(m_firstLevel[i])) continue;
      const size_t along = s.reversed ? s.count - 1 - k : k;
      kept.points.push_back(toWorld((*s.ring)[(s.first + along) % s.corners]));
    }
  }
  kept.corners = kept.points.size();
  return kept;
}

std::shared_ptr<const ProjectedRing> RingCache::find(const std::shared_ptr<const Ring>& ring,
                                                     std::vector<ProjectedRing*>& fresh) {
  std::weak_ptr<const ProjectedRing>& slot = m_rings[ring.get()];
  if (auto known = slot.lock()) return known;
  auto made = std::make_shared<ProjectedRing>(ring);
  fresh.push_back(made.get());
  slot = made;
  return made;
}

void RingCache::project(std::vector<ProjectedRing*>& fresh) {
  // The first list brings tens of thousands of vertices; they are projected on every core.
  QtConcurrent::blockingMap(fresh, [](ProjectedRing* ring) { ring->project(); });
  m_projections += qint64(fresh.size());
}

void RingCache::adopt(const std::vector<std::shared_ptr<const ProjectedRing>>& projected) {
  for (const std::shared_ptr<const ProjectedRing>& ring : projected) {
    std::weak_ptr<const ProjectedRing>& slot = m_rings[&ring->ring()];
    if (slot.expired()) {
      slot = ring;
      ++m_projections;
    }
  }
}

void RingCache::prune() {
  std::erase_if(m_rings, [](const auto& entry) { return entry.second.expired(); });
}
