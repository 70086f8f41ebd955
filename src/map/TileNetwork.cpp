#include "map/TileNetwork.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkDiskCache>
#include <QStandardPaths>

std::unique_ptr<QNetworkAccessManager> makeTileNetwork() {
  auto network = std::make_unique<QNetworkAccessManager>();
  const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
  if (base.isEmpty()) return network;
  const QString folder = base + QStringLiteral("/tiles");
  if (!QDir().mkpath(folder) || !QFileInfo(folder).isWritable()) return network;
  auto* cache = new QNetworkDiskCache(network.get());
  cache->setCacheDirectory(folder);
  network->setCache(cache);
  return network;
}
