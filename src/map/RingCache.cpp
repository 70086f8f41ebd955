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

}  // namespace

int ProjectedRing::levelFor(double zoom, double pixelRatio) {
  const double level = std::ceil(zoom + std::log2(std::max(pixelRatio, 1e-3)));
  if (!std::isfinite(level)) return kHighestLevel;
  return int(std::clamp(level, double(kLowestLevel), double(kHighestLevel)));
}

void ProjectedRing::project() {
  const Ring& ring = *m_ring;
  m_world.reserve(ring.size());
  double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
  for (GeoPoint p : ring) {
    p.latitude = std::clamp(p.latitude, -kMercatorMaxLatitude, kMercatorMaxLatitude);
    const WorldPoint w = mercatorProject(p, 0.0);
    m_world.emplace_back(w.x, w.y);
    minX = std::min(minX, w.x);
    minY = std::min(minY, w.y);
    maxX = std::max(maxX, w.x);
    maxY = std::max(maxY, w.y);
  }
  if (!ring.empty()) m_bounds = QRectF(QPointF(minX, minY), QPointF(maxX, maxY));

  // Douglas-Peucker over stretches of the ring: a vertex splitting a stretch at distance d stays
  // for every tolerance below d, capped by the split above it so that tolerances nest.
  const size_t n = m_world.size();
  m_keepBelow.assign(n, 0.0);
  if (n == 0) return;
  struct Span {
    size_t a, b;
    double cap;
  };
  std::vector<Span> todo;
  m_keepBelow[0] = kAlways;
  for (size_t a = 0; a + 1 < n; a += kStretch) {
    const size_t b = std::min(a + kStretch, n - 1);
    m_keepBelow[b] = kAlways;
    todo.push_back({a, b, kAlways});
  }
  while (!todo.empty()) {
    const Span s = todo.back();
    todo.pop_back();
    if (s.b - s.a < 2) continue;
    size_t far = s.a + 1;
    double farthest = -1.0;
    for (size_t k = s.a + 1; k < s.b; ++k) {
      const double d = distanceToSegment(m_world[k], m_world[s.a], m_world[s.b]);
      if (d > farthest) {
        farthest = d;
        far = k;
      }
    }
    const double keep = std::min(std::max(farthest, 0.0), s.cap);
    m_keepBelow[far] = keep;
    todo.push_back({s.a, far, keep});
    todo.push_back({far, s.b, keep});
  }
}

const std::vector<QPointF>& ProjectedRing::atLevel(int level) const {
  ++m_uses;
  Level* oldest = &m_levels[0];
  for (Level& l : m_levels) {
    if (l.lastUse != 0 && l.level == level) {
      l.lastUse = m_uses;
      return l.points.empty() ? m_world : l.points;
    }
    if (l.lastUse < oldest->lastUse) oldest = &l;
  }
  const double tolerance = std::ldexp(kTolerancePx, -level);
  oldest->level = level;
  oldest->lastUse = m_uses;
  oldest->points.clear();
  const size_t kept = size_t(std::count_if(m_keepBelow.begin(), m_keepBelow.end(),
                                           [tolerance](double d) { return d > tolerance; }));
  // Nothing dropped: the level is the ring itself (an empty list stands for it).
  if (kept == m_world.size()) return m_world;
  oldest->points.reserve(kept);
  for (size_t i = 0; i < m_world.size(); ++i) {
    if (m_keepBelow[i] > tolerance) oldest->points.push_back(m_world[i]);
  }
  return oldest->points;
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

void RingCache::prune() {
  std::erase_if(m_rings, [](const auto& entry) { return entry.second.expired(); });
}
