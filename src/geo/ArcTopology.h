#pragma once

#include "geo/GeoTypes.h"

#include <cstddef>
#include <vector>

// Rings cut into arcs: chains of edges between junctions (vertices where more or fewer than two
// neighbours meet), each chain stored once however many rings run along it. Vertices match only
// when equal, so rings whose common border differs keep arcs of their own, and every ring is
// exactly the arcs it lists, whatever the data. Refers to the rings it was built from; they must
// outlive it. Never changes after construction.
class ArcTopology {
 public:
  // `count` vertices of ring `ring` from vertex `first` on, wrapping past its last corner, read
  // backwards when `reversed`. Both ends are junctions.
  struct Arc {
    std::size_t ring = 0;
    std::size_t first = 0;
    std::size_t count = 0;
    bool reversed = false;
  };
  // An arc taken along its own direction or against it.
  struct Use {
    std::size_t arc = 0;
    bool reversed = false;

    friend bool operator==(const Use&, const Use&) = default;
  };
  // A ring as arcs in its own order, the first starting at the ring's vertex `start`; each arc's
  // last vertex is the next one's first.
  struct RingArcs {
    std::size_t start = 0;
    std::vector<Use> uses;
  };

  explicit ArcTopology(std::vector<const Ring*> rings);

  const std::vector<Arc>& arcs() const { return m_arcs; }
  // The `k`-th vertex along the arc.
  const GeoPoint& vertex(const Arc& arc, std::size_t k) const;
  std::vector<GeoPoint> points(const Arc& arc) const;
  const RingArcs& ringArcs(std::size_t ring) const { return m_ringArcs[ring]; }
  // How many times the rings run along each arc.
  const std::vector<int>& useCounts() const { return m_useCounts; }
  // Closed loops of the arcs used an odd number of times: where rings meet on identical vertices,
  // the outline of their union. Shared edges cross a ray twice, so an even-odd fill of these loops
  // covers exactly what one of every ring covers, clean data or not.
  const std::vector<std::vector<Use>>& outline() const { return m_outline; }

  // The ring's corners: its vertices without a closing repeat of the first.
  static std::size_t cornerCount(const Ring& ring);

 private:
  void buildOutline(const std::vector<std::size_t>& endIds);

  std::vector<const Ring*> m_rings;
  std::vector<Arc> m_arcs;
  std::vector<RingArcs> m_ringArcs;
  std::vector<int> m_useCounts;
  std::vector<std::vector<Use>> m_outline;
};
