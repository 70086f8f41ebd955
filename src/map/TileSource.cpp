/*
 * Fills a tile's numbers into the URL template, replacing every occurrence of each placeholder,
 * and builds the default User-Agent at compile time.
 */
#include "map/TileSource.h"

QUrl TileSource::urlFor(const TileId& id) const {
  QString url = urlTemplate;
  url.replace(QLatin1String("{z}"), QString::number(id.z))
      .replace(QLatin1String("{x}"), QString::number(id.x))
      .replace(QLatin1String("{y}"), QString::number(id.y));
  return QUrl(url);
}

QByteArray TileSource::defaultUserAgent() {
  return QByteArrayLiteral("ZorvikMapView/" ZORVIK_VERSION " (com.example.zorvik5)");
}
