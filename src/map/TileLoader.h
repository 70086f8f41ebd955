#pragma once

#include "platform/Clock.h"
#include "map/TileId.h"
#include "map/TileSource.h"

#include <QHash>
#include <QImage>
#include <QNetworkAccessManager>
#include <QObject>

#include <array>

class TileRequest;

// Fetches tiles: one GET each, redirects followed up to a limit, 503 answers retried after
// growing waits, every other failure final and logged once.
class TileLoader : public QObject {
  Q_OBJECT
 public:
  static constexpr std::array<int, 3> kRetryDelaysMs{500, 750, 1125};
  static constexpr int kMaxRedirects = 5;

  TileLoader(TileSource source, QNetworkAccessManager* network, Clock& clock,
             QObject* parent = nullptr);
  ~TileLoader() override;

  // Starts loading unless the tile is already on its way; the request leaves once control is
  // back in the event loop.
  void request(const TileId& id);
  // Drops the request and any pending retry of it.
  void cancel(const TileId& id);
  bool isPending(const TileId& id) const { return m_requests.contains(id); }
  qsizetype pendingCount() const { return m_requests.size(); }

 signals:
  void loaded(const TileId& id, const QImage& image);
  void failed(const TileId& id, const QString& error);

 private:
  friend class TileRequest;
  void finish(const TileId& id, const QImage& image, const QString& error);

  TileSource m_source;
  QNetworkAccessManager* m_network;
  Clock& m_clock;
  QHash<TileId, TileRequest*> m_requests;
};
