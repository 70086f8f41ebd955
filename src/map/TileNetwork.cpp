#include "map/TileNetwork.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkDiskCache>
#include <QStandardPaths>

QString tileCacheFolder() {
  const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
  return base.isEmpty() ? QString() : base + QStringLiteral("/zorvik5/tiles");
}

std::unique_ptr<QNetworkAccessManager> makeTileNetwork() {
  auto network = std::make_unique<QNetworkAccessManager>();
  const QString folder = tileCacheFolder();
  if (folder.isEmpty() || !QDir().mkpath(folder) || !QFileInfo(folder).isWritable()) return network;
  auto* cache = new QNetworkDiskCache(network.get());
  cache->setCacheDirectory(folder);
  cache->setMaximumCacheSize(kTileDiskCacheBytes);
  network->setCache(cache);
  return network;
}
