#include "map/BorderLines.h"

#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <unordered_map>

namespace {

struct Edge {
  GeoPoint a, b;  // in a fixed order, whichever way a ring runs along it
  bool operator==(const Edge&) const = default;
};

struct EdgeHash {
  size_t operator()(const Edge& e) const {
    std::uint64_t h = 0;
    for (double v : {e.a.latitude, e.a.longitude, e.b.latitude, e.b.longitude}) h = (h ^ std::bit_cast<std::uint64_t>(v)) * 0x9E3779B97F4A7C15ull;
    return size_t(h ^ (h >> 29));
  }
};

Edge edgeOf(GeoPoint p, GeoPoint q) {
  const bool inOrder = p.latitude < q.latitude || (p.latitude == q.latitude && p.longitude < q.longitude);
  return inOrder ? Edge{p, q} : Edge{q, p};
}

// Where an edge was first met, and the other ring that runs along it, if any.
struct FirstSeen {
  size_t ring;
  size_t index;
  std::int64_t other = -1;
};

// Edges an explicitly closed ring walks: its last point repeats its first.
size_t edgeCount(const Ring& w) {
  if (w.size() < 2) return 0;
  return w.front() == w.back() ? w.size() - 1 : w.size();
}

constexpr std::int64_t kNotDrawn = -2;

}  // namespace

BorderLines::BorderLines(const std::vector<std::vector<std::shared_ptr<const ProjectedRing>>>& rings) {
  std::vector<const ProjectedRing*> distinct;
  std::vector<std::vector<size_t>> polygonsOf;
  std::unordered_map<const ProjectedRing*, size_t> indexOf;
  size_t edges = 0;
  for (size_t polygon = 0; polygon < rings.size(); ++polygon) {
    for (const auto& ring : rings[polygon]) {
      if (ring->empty()) continue;
      const auto [it, fresh] = indexOf.try_emplace(ring.get(), distinct.size());
      if (fresh) {
        distinct.push_back(ring.get());
        polygonsOf.emplace_back();
        edges += edgeCount(ring->ring());
      }
      std::vector<size_t>& owners = polygonsOf[it->second];
      if (owners.empty() || owners.back() != polygon) owners.push_back(polygon);
    }
  }

  std::unordered_map<Edge, FirstSeen, EdgeHash> seen;
  seen.reserve(edges);
  for (size_t r = 0; r < distinct.size(); ++r) {
    const Ring& w = distinct[r]->ring();
    const size_t n = w.size(), m = edgeCount(w);
    for (size_t k = 0; k < m; ++k) {
      if (w[k] == w[(k + 1) % n]) continue;
      const auto [it, fresh] = seen.try_emplace(edgeOf(w[k], w[(k + 1) % n]), FirstSeen{r, k});
      if (!fresh && it->second.other < 0 && it->second.ring != r) it->second.other = std::int64_t(r);
    }
  }

  std::vector<std::int64_t> label;
  for (size_t r = 0; r < distinct.size(); ++r) {
    const Ring& w = distinct[r]->ring();
    const size_t n = w.size(), m = edgeCount(w);
    // Each edge: the other ring along it (or -1), or not drawn here when met before or empty.
    label.assign(m, kNotDrawn);
    for (size_t k = 0; k < m; ++k) {
      if (w[k] == w[(k + 1) % n]) continue;
      const FirstSeen& first = seen.at(edgeOf(w[k], w[(k + 1) % n]));
      if (first.ring == r && first.index == k) label[k] = first.other;
    }
    // Lines start where the label changes, so none runs across the ring's first point.
    size_t start = 0;
    while (start < m && label[start] == label[(start + m - 1) % m]) ++start;
    if (start == m) start = 0;
    for (size_t done = 0; done < m;) {
      const size_t k0 = (start + done) % m;
      size_t run = 1;
      while (done + run < m && label[(k0 + run) % m] == label[k0]) ++run;
      done += run;
      if (label[k0] == kNotDrawn) continue;
      Ring points;
      points.reserve(run + 1);
      points.push_back(w[k0]);
      for (size_t j = 0; j < run; ++j) points.push_back(w[((k0 + j) % m + 1) % n]);
      std::vector<size_t> owners = polygonsOf[r];
      if (label[k0] >= 0) {
        const std::vector<size_t>& others = polygonsOf[size_t(label[k0])];
        owners.insert(owners.end(), others.begin(), others.end());
        std::sort(owners.begin(), owners.end());
        owners.erase(std::unique(owners.begin(), owners.end()), owners.end());
      }
      m_lines.push_back({ProjectedRing(std::make_shared<const Ring>(std::move(points))), std::move(owners)});
    }
  }
  QtConcurrent::blockingMap(m_lines, [](Line& line) { line.points.project(); });
}
