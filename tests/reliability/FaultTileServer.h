#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSslConfiguration>
#include <QTcpServer>

#include <memory>

// A tile server on 127.0.0.1 that misbehaves in one chosen way on every request, counting the
// requests per path. Works at the socket level so it can stall, drip or reset a connection.
class FaultTileServer : public QObject {
  Q_OBJECT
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
  ~FaultTileServer() override;

  QString baseUrl() const;
  int countFor(const QByteArray& path) const { return m_counts.value(path); }
  const QHash<QByteArray, int>& counts() const { return m_counts; }
  int connections() const { return m_connections; }

 private:
  void onConnection();
  void answer(class QTcpSocket* socket, const QByteArray& path);

  Fault m_fault;
  bool m_tls;
  std::unique_ptr<QTcpServer> m_server;
  QHash<QByteArray, int> m_counts;
  int m_connections = 0;
};
