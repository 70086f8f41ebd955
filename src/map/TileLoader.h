#pragma once

#include "platform/Clock.h"
#include "map/TileId.h"
#include "map/TileSource.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QHash>
#include <QImage>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QSslConfiguration>

#include <array>
#include <optional>

class TileRequest;

// Fetches tiles: one GET each, redirects followed up to a limit, 503 answers retried after
// growing waits, every other failure final and logged once. Requests wait in a queue per host
// and only a few are on the wire at once; a host that answers 429 or 503 gets nothing new until
// its back-off is over. A revalidation the server could not answer keeps the cached copy.
class TileLoader : public QObject {
  Q_OBJECT
 public:
  static constexpr std::array<int, 3> kRetryDelaysMs{500, 750, 1125};
  static constexpr int kMaxRedirects = 5;
  // Back-off after a 429 or 503 without Retry-After: doubles with each such answer to a request
  // sent after the previous back-off, back to the first after an answer that is neither.
  static constexpr int kFirstBackOffMs = 500;
  static constexpr int kMaxBackOffMs = 60000;

  TileLoader(TileSource source, QNetworkAccessManager* network, Clock& clock,
             QObject* parent = nullptr);
  ~TileLoader() override;

  // Queues the tile unless it is already on its way; the request leaves once control is back in
  // the event loop and its host has room.
  void request(const TileId& id);
  // Drops the request if it has not left yet, and any pending retry. One already on the wire is
  // left to finish into the caches: cancelling it would close its HTTP/1.1 connection, and over
  // HTTP/2 the server has done the work by then anyway (a fast zoom sent more requests when
  // cancelled ones came back into view).
  void cancel(const TileId& id);
  // Sends nothing new for `ms` from now (longer if already held longer).
  void holdFor(int ms);
  bool isPending(const TileId& id) const;
  qsizetype pendingCount() const;
  // Requests on the wire now, wanted or not.
  int inFlight() const;

 signals:
  // Also for tiles cancelled while on the wire.
  void loaded(const TileId& id, const QImage& image);
  void failed(const TileId& id, const QString& error);
  // A back-off is over; `refused` are the tiles a 429 answered meanwhile, which were not retried.
  void backOffEnded(const QList<TileId>& refused);

 private:
  friend class TileRequest;
  struct Host {
    int inFlight = 0;
    qint64 blockedUntil = 0;
    qint64 backOffStartedAt = -1;
    int nextBackOffMs = kFirstBackOffMs;
    QList<TileRequest*> queue;
    QList<TileId> refused;
  };

  Host& hostOf(const QUrl& url);
  void enqueue(TileRequest* request, bool first);
  void schedulePump();
  void pump();
  // Wakes pump() at `at`, unless an earlier wake is due anyway.
  void wakeAt(qint64 at);
  // A 429 or 503 from the host of `url`, answering a request sent at `sentAt`.
  void backOff(const QUrl& url, qint64 sentAt, const QByteArray& retryAfter, int status, const TileId& id);
  void answered(const QUrl& url);
  // Time the host of `url` still has to wait.
  int backOffLeftMs(const QUrl& url);
  // Ends a request: a null image fails the tile, logged only if still wanted.
  void finish(TileRequest* request, const QImage& image, const QString& error);
  // Drops a request from the books; the caller deletes it.
  void forget(TileRequest* request);

  TileSource m_source;
  QNetworkAccessManager* m_network;
  Clock& m_clock;
  // Certificates named by the environment are read on a worker: a bundle and a folder of them
  // take hundreds of milliseconds. Requests wait in their queues until they are in.
  QFuture<std::optional<QSslConfiguration>> m_tls;
  QFutureWatcher<std::optional<QSslConfiguration>> m_tlsRead;
  QHash<TileId, TileRequest*> m_requests;  // every request alive, wanted or not
  QHash<QString, Host> m_hosts;
  qint64 m_heldUntil = 0;
  qint64 m_wakeAt = 0;
  bool m_pumpDue = false;
};
