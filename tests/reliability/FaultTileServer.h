#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QSslConfiguration>
#include <QThread>

// A tile server on 127.0.0.1 that misbehaves in one chosen way on every request, counting the
// requests per path. Works at the socket level so it can stall, drip or reset a connection. It
// runs on a thread of its own, so writing large bodies never holds up the test's event loop.
class FaultTileServer {
 public:
  enum class Fault {
    unavailable,    // 503 every time
    silent,         // accepts, reads the request, never answers
    redirectLoop,   // 302 to the very same path
    hugeNotImage,   // 200 with 10 MB of text
    resetMidBody,   // headers and part of the body, then a reset
    drip,           // headers, then one body byte a second
    handshakeOnly,  // TLS with the given certificate; see requests only if the client trusts it
  };

  explicit FaultTileServer(Fault fault, const QSslConfiguration& tls = {});
  ~FaultTileServer();
  FaultTileServer(const FaultTileServer&) = delete;
  FaultTileServer& operator=(const FaultTileServer&) = delete;

  QString baseUrl() const;
  // Snapshots of what the server thread has counted so far.
  int countFor(const QByteArray& path) const;
  QHash<QByteArray, int> counts() const;
  int connections() const;

 private:
  class Worker;
  // What the server thread counts, read by the test's thread.
  struct Tally {
    mutable QMutex mutex;
    QHash<QByteArray, int> counts;
    int connections = 0;
  };

  bool m_tls;
  Tally m_tally;
  QThread m_thread;
  Worker* m_worker;  // lives in m_thread, which deletes it as it finishes
  quint16 m_port = 0;
};
