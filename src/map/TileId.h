#pragma once

#include <QHashFunctions>

// One tile of the XYZ pyramid; y counts rows from the top.
struct TileId {
  int z = 0;
  int x = 0;
  int y = 0;

  friend bool operator==(const TileId&, const TileId&) = default;
};

inline size_t qHash(const TileId& id, size_t seed = 0) { return qHashMulti(seed, id.z, id.x, id.y); }
