/*
 * Serves HTTP on a local port and answers each request with one chosen fault. The constructor
 * moves a Worker to its own thread and has it listen there. A connection then passes through
 * onConnection(), which gathers bytes until the request headers are complete, counts the path and
 * hands over to answer(). The counts sit in the outer object behind a mutex, since the test's
 * thread reads them while the server thread writes.
 */
#include "FaultTileServer.h"

#include <QMutexLocker>
#include <QPointer>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

#include <sys/socket.h>

namespace {

constexpr qsizetype kHugeBodyBytes = 10 * 1024 * 1024;
constexpr int kPromisedBodyBytes = 100000;

// `length` is what the client is promised, not a measured size: resetMidBody and drip announce
// more than they have sent, so the client keeps waiting for the rest.
QByteArray headers(int status, const QByteArray& extra, qsizetype length) {
  return "HTTP/1.1 " + QByteArray::number(status) + " X\r\n" + extra +
         "Content-Length: " + QByteArray::number(length) + "\r\nConnection: close\r\n\r\n";
}

// Closing with a zero linger time sends a reset instead of an orderly end.
void resetConnection(QTcpSocket* socket) {
  const linger hard{1, 0};
  ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  socket->abort();
}

}  // namespace

// The listening socket and every connection; all of it lives and dies on the server thread.
class FaultTileServer::Worker : public QObject {
 public:
  Worker(Fault fault, Tally& tally) : m_fault(fault), m_tally(tally) {}

  // Runs on the server thread; returns the port listened on (0 if listening failed).
  quint16 listen(const QSslConfiguration& tls) {
    // The server is made here, not in the constructor, because a QObject belongs to the thread
    // that creates it and this one must work on the server thread.
    if (tls.isNull()) {
      m_server = std::make_unique<QTcpServer>();
    } else {
      auto server = std::make_unique<QSslServer>();
      server->setSslConfiguration(tls);
      m_server = std::move(server);
    }
    // QSslServer queues a socket once its handshake is done, so a failed handshake adds nothing to
    // the connection count.
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, &Worker::onConnection);
    return m_server->listen(QHostAddress::LocalHost, 0) ? m_server->serverPort() : 0;
  }

 private:
  void onConnection() {
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
      {
        const QMutexLocker lock(&m_tally.mutex);
        ++m_tally.connections;
      }
      socket->setParent(this);
      auto buffer = std::make_shared<QByteArray>();
      connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
        // Headers may arrive in pieces. Once the blank line has been seen, later bytes are
        // ignored, so a connection gets one answer. From "GET /7/28/54.png HTTP/1.1" value(1)
        // takes "/7/28/54.png"; it is empty if there is no second word.
        const bool seenBefore = buffer->contains("\r\n\r\n");
        buffer->append(socket->readAll());
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (seenBefore || end < 0) return;
        const QList<QByteArray> first = buffer->left(buffer->indexOf('\r')).split(' ');
        const QByteArray path = first.value(1);
        {
          const QMutexLocker lock(&m_tally.mutex);
          ++m_tally.counts[path];
        }
        answer(socket, path);
      });
    }
  }

  void answer(QTcpSocket* socket, const QByteArray& path) {
    switch (m_fault) {
      case Fault::unavailable:
        // Retry-After: 0 leaves each tile to its own retry waits, so the run takes seconds.
        socket->write(headers(503, "Content-Type: text/plain\r\nRetry-After: 0\r\n", 4) + "busy");
        socket->disconnectFromHost();
        return;
      case Fault::silent:
      case Fault::handshakeOnly:
        return;
      case Fault::redirectLoop:
        socket->write(headers(302, "Location: " + path + "\r\n", 0));
        socket->disconnectFromHost();
        return;
      case Fault::hugeNotImage: {
        static const QByteArray body(kHugeBodyBytes, 'x');
        socket->write(headers(200, "Content-Type: image/png\r\n", body.size()) + body);
        socket->disconnectFromHost();
        return;
      }
      case Fault::resetMidBody: {
        socket->write(headers(200, "Content-Type: image/png\r\n", kPromisedBodyBytes) +
                      QByteArray(1000, 'x'));
        socket->flush();
        // The client may hang up within the 50 ms, and the socket then deletes itself; the guard
        // turns null instead of dangling.
        QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(50, this, [guard] {
          if (guard) resetConnection(guard);
        });
        return;
      }
      case Fault::drip: {
        socket->write(headers(200, "Content-Type: image/png\r\n", kPromisedBodyBytes));
        // The timer is the socket's child, so it ends with it. At this pace the 100000 promised
        // bytes would take over 27 hours.
        auto* timer = new QTimer(socket);
        connect(timer, &QTimer::timeout, socket, [socket] { socket->write("x"); });
        timer->start(1000);
        return;
      }
    }
  }

  const Fault m_fault;
  Tally& m_tally;
  std::unique_ptr<QTcpServer> m_server;
};

FaultTileServer::FaultTileServer(Fault fault, const QSslConfiguration& tls)
    : m_tls(!tls.isNull()), m_worker(new Worker(fault, m_tally)) {
  m_worker->moveToThread(&m_thread);
  // Deferred deletes still run as the thread finishes, there, after its event loop has ended.
  QObject::connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
  m_thread.start();
  // Blocks until listen() has run on the server thread, so m_port is set before baseUrl() can be
  // called and needs no lock.
  QMetaObject::invokeMethod(
      m_worker, [this, tls] { m_port = m_worker->listen(tls); }, Qt::BlockingQueuedConnection);
}

FaultTileServer::~FaultTileServer() {
  // The worker is deleted before wait() returns, so m_tally, which it holds by reference, outlives
  // it.
  m_thread.quit();
  m_thread.wait();
}

QString FaultTileServer::baseUrl() const {
  return QStringLiteral("%1://127.0.0.1:%2")
      .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"))
      .arg(m_port);
}

int FaultTileServer::countFor(const QByteArray& path) const {
  const QMutexLocker lock(&m_tally.mutex);
  // value() gives 0 for a path not yet requested, without adding an entry.
  return m_tally.counts.value(path);
}

QHash<QByteArray, int> FaultTileServer::counts() const {
  const QMutexLocker lock(&m_tally.mutex);
  return m_tally.counts;
}

int FaultTileServer::connections() const {
  const QMutexLocker lock(&m_tally.mutex);
  return m_tally.connections;
}
