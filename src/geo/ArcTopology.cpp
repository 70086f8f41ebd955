#include "geo/ArcTopology.h"

#include "platform/MappedAllocator.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <tuple>
#include <utility>

namespace {

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

// Bits of a coordinate, with -0.0 taken as 0.0 since the two compare equal.
std::uint64_t bitsOf(double value) {
  const double normal = value + 0.0;
  std::uint64_t bits = 0;
  std::memcpy(&bits, &normal, sizeof bits);
  return bits;
}

std::uint64_t mix(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ULL;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

// Numbers equal vertices alike, in order of first appearance. Open addressing over flat arrays:
// detailed boundaries bring a million vertices, and a node per vertex would outlive the load as
// heap fragments; the arrays are mapped apart from the heap for the same reason.
class VertexIds {
 public:
  explicit VertexIds(std::size_t expected) {
    std::size_t capacity = 16;
    while (capacity < 2 * expected) capacity *= 2;
    m_slots.assign(capacity, kNone);
    m_keys.reserve(expected);
  }

  std::uint32_t idOf(const GeoPoint& p) {
    const Key key{bitsOf(p.latitude), bitsOf(p.longitude)};
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t slot = mix(key.lat ^ mix(key.lng)) & mask;; slot = (slot + 1) & mask) {
      const std::uint32_t id = m_slots[slot];
      if (id == kNone) {
        m_slots[slot] = std::uint32_t(m_keys.size());
        m_keys.push_back(key);
        return m_slots[slot];
      }
      if (m_keys[id] == key) return id;
    }
  }
  std::size_t size() const { return m_keys.size(); }

 private:
  struct Key {
    std::uint64_t lat;
    std::uint64_t lng;
    friend bool operator==(const Key&, const Key&) = default;
  };
  MappedVector<std::uint32_t> m_slots;
  MappedVector<Key> m_keys;
};

// One ring's run from a junction to the next, before equal runs are merged into one arc.
struct Chain {
  std::size_t ring;
  std::size_t first;
  std::size_t count;
  bool reversed;  // read backwards, it starts with the smaller pair of ids
  std::pair<std::uint32_t, std::uint32_t> key;  // its first two ids, read that way
};

}  // namespace

std::size_t ArcTopology::cornerCount(const Ring& ring) {
  if (ring.size() >= 2 && ring.front() == ring.back()) return ring.size() - 1;
  return ring.size();
}

const GeoPoint& ArcTopology::vertex(const Arc& arc, std::size_t k) const {
  const Ring& ring = *m_rings[arc.ring];
  const std::size_t along = arc.reversed ? arc.count - 1 - k : k;
  return ring[(arc.first + along) % cornerCount(ring)];
}

std::vector<GeoPoint> ArcTopology::points(const Arc& arc) const {
  std::vector<GeoPoint> out;
  out.reserve(arc.count);
  for (std::size_t k = 0; k < arc.count; ++k) out.push_back(vertex(arc, k));
  return out;
}

ArcTopology::ArcTopology(std::vector<const Ring*> rings) : m_rings(std::move(rings)) {
  const std::size_t ringCount = m_rings.size();
  std::vector<std::size_t> offsets(ringCount + 1, 0);
  for (std::size_t r = 0; r < ringCount; ++r) offsets[r + 1] = offsets[r] + cornerCount(*m_rings[r]);

  VertexIds numbering(offsets.back());
  MappedVector<std::uint32_t> ids(offsets.back());
  for (std::size_t r = 0; r < ringCount; ++r) {
    for (std::size_t i = offsets[r]; i < offsets[r + 1]; ++i) ids[i] = numbering.idOf((*m_rings[r])[i - offsets[r]]);
  }
  const auto idAt = [&](std::size_t r, std::size_t i) {
    const std::size_t n = offsets[r + 1] - offsets[r];
    return ids[offsets[r] + i % n];
  };

  // A junction has other than two distinct neighbours, or an edge to itself.
  MappedVector<std::uint32_t> neighbours(2 * numbering.size(), kNone);
  MappedVector<std::uint8_t> junction(numbering.size(), 0);
  const auto link = [&](std::uint32_t from, std::uint32_t to) {
    std::uint32_t* known = &neighbours[2 * std::size_t(from)];
    if (known[0] == to || known[1] == to) return;
    if (known[0] == kNone) {
      known[0] = to;
    } else if (known[1] == kNone) {
      known[1] = to;
    } else {
      junction[from] = 1;
    }
  };
  for (std::size_t r = 0; r < ringCount; ++r) {
    const std::size_t n = offsets[r + 1] - offsets[r];
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint32_t a = idAt(r, i), b = idAt(r, i + 1);
      if (a == b) {
        junction[a] = 1;
      } else {
        link(a, b);
        link(b, a);
      }
    }
  }
  for (std::size_t v = 0; v < junction.size(); ++v) {
    if (neighbours[2 * v + 1] == kNone) junction[v] = 1;
  }
  // A loop without junctions (an island, an enclave and the ring around it) is cut at its
  // smallest id, the same vertex for every ring along it.
  for (std::size_t r = 0; r < ringCount; ++r) {
    const auto first = ids.begin() + std::ptrdiff_t(offsets[r]);
    const auto last = ids.begin() + std::ptrdiff_t(offsets[r + 1]);
    if (first == last || std::any_of(first, last, [&](std::uint32_t id) { return junction[id] != 0; })) continue;
    junction[*std::min_element(first, last)] = 1;
  }

  std::vector<Chain> chains;
  for (std::size_t r = 0; r < ringCount; ++r) {
    const std::size_t n = offsets[r + 1] - offsets[r];
    if (n == 0) continue;
    std::size_t start = 0;
    while (!junction[idAt(r, start)]) ++start;
    for (std::size_t p = start; p < start + n;) {
      std::size_t q = p + 1;
      while (!junction[idAt(r, q)]) ++q;
      const std::pair forward{idAt(r, p), idAt(r, p + 1)};
      const std::pair backward{idAt(r, q), idAt(r, q - 1)};
      const bool reversed = backward < forward;
      chains.push_back({r, p % n, q - p + 1, reversed, reversed ? backward : forward});
      p = q;
    }
  }

  // Chains with the same first ids and length are one arc when their ids agree all along; runs
  // that differ (a ring turning back on itself) keep arcs of their own.
  const auto idAlong = [&](const Chain& c, std::size_t k) {
    return idAt(c.ring, c.first + (c.reversed ? c.count - 1 - k : k));
  };
  std::vector<std::size_t> order(chains.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return std::tie(chains[a].key, chains[a].count, a) < std::tie(chains[b].key, chains[b].count, b);
  });
  std::vector<std::size_t> arcOf(chains.size());
  std::vector<std::size_t> endIds;  // each arc's first and last vertex ids
  for (std::size_t i = 0; i < order.size();) {
    std::size_t end = i;
    const Chain& head = chains[order[i]];
    while (end < order.size() && chains[order[end]].key == head.key && chains[order[end]].count == head.count) ++end;
    std::vector<const Chain*> owners;  // of the run's arcs, in order
    for (std::size_t k = i; k < end; ++k) {
      const Chain& c = chains[order[k]];
      std::size_t found = 0;
      for (; found < owners.size(); ++found) {
        bool same = true;
        for (std::size_t v = 0; same && v < c.count; ++v) same = idAlong(*owners[found], v) == idAlong(c, v);
        if (same) break;
      }
      if (found == owners.size()) {
        owners.push_back(&c);
        m_arcs.push_back({c.ring, c.first, c.count, c.reversed});
        m_useCounts.push_back(0);
        endIds.push_back(idAlong(c, 0));
        endIds.push_back(idAlong(c, c.count - 1));
      }
      const std::size_t arc = m_arcs.size() - owners.size() + found;
      arcOf[order[k]] = arc;
      ++m_useCounts[arc];
    }
    i = end;
  }

  m_ringArcs.resize(ringCount);
  for (std::size_t c = 0; c < chains.size(); ++c) {
    RingArcs& ring = m_ringArcs[chains[c].ring];
    if (ring.uses.empty()) ring.start = chains[c].first;
    ring.uses.push_back({arcOf[c], chains[c].reversed});
  }
  buildOutline(endIds);
}

void ArcTopology::buildOutline(const std::vector<std::size_t>& endIds) {
  // Every ring enters a junction as often as it leaves it, so the odd arcs meet each junction an
  // even number of times and always close into loops.
  struct End {
    std::size_t junction;
    std::size_t arc;
    bool atStart;
  };
  std::vector<End> ends;
  for (std::size_t a = 0; a < m_arcs.size(); ++a) {
    // An edge from a vertex to itself bounds nothing.
    const bool noLength = m_arcs[a].count == 2 && endIds[2 * a] == endIds[2 * a + 1];
    if (m_useCounts[a] % 2 == 0 || noLength) continue;
    ends.push_back({endIds[2 * a], a, true});
    ends.push_back({endIds[2 * a + 1], a, false});
  }
  std::sort(ends.begin(), ends.end(), [](const End& x, const End& y) {
    return std::tie(x.junction, x.arc, x.atStart) < std::tie(y.junction, y.arc, y.atStart);
  });
  std::vector<std::uint8_t> taken(m_arcs.size(), 0);
  std::vector<std::size_t> next(ends.size());  // first end of each junction's run not yet looked at
  for (std::size_t i = 0; i < ends.size(); ++i) next[i] = i;
  const auto runOf = [&](std::size_t junction) {
    return std::size_t(std::lower_bound(ends.begin(), ends.end(), junction,
                                        [](const End& e, std::size_t j) { return e.junction < j; }) -
                       ends.begin());
  };
  for (const End& seed : ends) {
    if (taken[seed.arc] || !seed.atStart) continue;
    std::vector<Use> loop{{seed.arc, false}};
    taken[seed.arc] = 1;
    const std::size_t home = endIds[2 * seed.arc];
    std::size_t at = endIds[2 * seed.arc + 1];
    while (at != home) {
      const std::size_t run = runOf(at);
      std::size_t& cursor = next[run];
      while (cursor < ends.size() && ends[cursor].junction == at && taken[ends[cursor].arc]) ++cursor;
      if (cursor >= ends.size() || ends[cursor].junction != at) break;
      const End& leave = ends[cursor];
      taken[leave.arc] = 1;
      loop.push_back({leave.arc, !leave.atStart});
      at = endIds[2 * leave.arc + (leave.atStart ? 1 : 0)];
    }
    m_outline.push_back(std::move(loop));
  }
}
