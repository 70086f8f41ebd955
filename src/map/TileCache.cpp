#include "map/TileCache.h"

#include <algorithm>

TileCache::TileCache(qsizetype budgetBytes) : m_cache(std::max<qsizetype>(1, budgetBytes / 1024)) {}

void TileCache::insert(const TileId& id, const QImage& image) {
  m_cache.insert(id, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes() / 1024));
}

QImage TileCache::find(const TileId& id) const {
  const QImage* image = m_cache.object(id);
  return image ? *image : QImage();
}
