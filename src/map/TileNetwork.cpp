#include "map/TileNetwork.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkDiskCache>
#include <QSslCertificate>
#include <QSslSocket>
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

bool tileTlsNamed() { return qEnvironmentVariableIsSet("SSL_CERT_FILE") || qEnvironmentVariableIsSet("SSL_CERT_DIR"); }

std::optional<QSslConfiguration> tileTlsConfiguration() {
  QList<QSslCertificate> extra;
  const QString file = qEnvironmentVariable("SSL_CERT_FILE");
  if (!file.isEmpty()) extra += QSslCertificate::fromPath(file, QSsl::Pem);
  // A list of folders, as OpenSSL reads it.
  for (const QString& folder : qEnvironmentVariable("SSL_CERT_DIR").split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
    extra += QSslCertificate::fromPath(folder + QStringLiteral("/*"), QSsl::Pem, QSslCertificate::PatternSyntax::Wildcard);
  }
  if (extra.isEmpty() || !QSslSocket::supportsSsl()) return std::nullopt;
  QSslConfiguration config = QSslConfiguration::defaultConfiguration();
  // Adding to the default configuration would end its loading of the system's certificates on
  // demand and leave only these; the system's are listed in full instead.
  config.setCaCertificates(QSslConfiguration::systemCaCertificates() + extra);
  return config;
}
