#pragma once

#include <QNetworkAccessManager>
#include <QSslConfiguration>

#include <memory>
#include <optional>

// Bound of the tile disk cache; the least recently used tiles go first beyond it.
inline constexpr qint64 kTileDiskCacheBytes = qint64(250) * 1024 * 1024;

// Where the tile disk cache lives: zorvik5/tiles in the user's cache folder ($XDG_CACHE_HOME,
// ~/.cache when unset).
QString tileCacheFolder();

// The network access used for tiles, with a disk cache in `tileCacheFolder()` when that folder
// is usable (the cache honours the server's expiry headers); without one otherwise.
std::unique_ptr<QNetworkAccessManager> makeTileNetwork();

// The TLS settings for tile requests when SSL_CERT_FILE or SSL_CERT_DIR name certificates (as
// they do for OpenSSL's tools): the system's trusted certificates and those. None when neither is
// set or they hold no certificate; verification stays as it is either way.
std::optional<QSslConfiguration> tileTlsConfiguration();
// Whether SSL_CERT_FILE or SSL_CERT_DIR is set, so that `tileTlsConfiguration` has files to read.
bool tileTlsNamed();
