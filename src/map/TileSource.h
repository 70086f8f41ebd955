#pragma once

#include "map/TileId.h"

#include <QByteArray>
#include <QUrl>

// Where tiles come from: an XYZ URL template with {z}, {x} and {y}, and the User-Agent sent along.
struct TileSource {
  QString urlTemplate = QStringLiteral("https://tile.openstreetmap.org/{z}/{x}/{y}.png");
  QByteArray userAgent = defaultUserAgent();
  // A transfer not finished this long after it was sent fails the tile, whether it stalled or
  // trickled.
  int transferTimeoutMs = 15000;
  // A body beyond this size fails the tile as soon as it is announced or received: map tiles are
  // tens of kilobytes, and a runaway answer must not be buffered, cached and decoded.
  qint64 maxTileBytes = qint64(2) << 20;
  // Requests on the wire to one host at once; the rest wait in the loader's queue. Four fill a
  // view at 200 ms latency about as fast as six and keep HTTP/1.1 to four connections.
  int maxRequestsInFlight = 4;

  // The map component's name and the program's version.
  static QByteArray defaultUserAgent();

  QUrl urlFor(const TileId& id) const;
};
