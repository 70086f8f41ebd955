#pragma once

#include <QNetworkAccessManager>

#include <memory>

// The network access used for tiles, with a disk cache in the user's cache folder when that
// folder is usable (the cache honours the server's expiry headers); without one otherwise.
std::unique_ptr<QNetworkAccessManager> makeTileNetwork();
