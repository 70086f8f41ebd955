#pragma once

#include "map/TileId.h"

#include <QCache>
#include <QImage>

// Decoded tiles kept in memory, least recently used dropped first once the byte budget is spent.
class TileCache {
 public:
  static constexpr qsizetype kDefaultBudgetBytes = 96 * 1024 * 1024;

  explicit TileCache(qsizetype budgetBytes = kDefaultBudgetBytes);

  void insert(const TileId& id, const QImage& image);
  // A null image when the tile is not held.
  QImage find(const TileId& id) const;
  bool contains(const TileId& id) const { return m_cache.contains(id); }
  qsizetype count() const { return m_cache.count(); }

 private:
  mutable QCache<TileId, QImage> m_cache;  // cost in KiB
};
