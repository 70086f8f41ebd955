/*
 * Accepts loopback connections, collects bytes until a request's headers are complete, records the
 * request and answers it from the handler or the built-in script. An answer may pass through two
 * waits before it is written: its own delay, then the holding list that releaseHeld() empties.
 * Everything runs on the event loop, so a test must keep that loop turning for requests to be
 * served. Each connection carries one answer and is then closed.
 */
#include "support/LoopbackHttpServer.h"

#include <QBuffer>
#include <QImage>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <utility>

namespace {

QByteArray reasonFor(int status) {
  switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 404: return "Not Found";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer() {
  m_clock.start();
  // Port 0 lets the system pick a free port, so servers in parallel test runs do not collide;
  // port() tells which one it was.
  m_server.listen(QHostAddress::LocalHost, 0);
  connect(&m_server, &QTcpServer::newConnection, this, &LoopbackHttpServer::onConnection);
}

QString LoopbackHttpServer::baseUrl() const {
  return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

int LoopbackHttpServer::countFor(const QByteArray& path) const {
  return int(std::count_if(m_requests.begin(), m_requests.end(),
                           [&](const Request& r) { return r.path == path; }));
}

QByteArray LoopbackHttpServer::png(QColor color, int size) {
  QImage image(size, size, QImage::Format_RGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

LoopbackHttpServer::Response LoopbackHttpServer::ok(QByteArray body, QByteArray contentType) {
  return {200, {{"Content-Type", contentType}}, std::move(body), 0};
}

LoopbackHttpServer::Response LoopbackHttpServer::status(int code) {
  return {code, {{"Content-Type", "text/plain"}}, reasonFor(code), 0};
}

LoopbackHttpServer::Response LoopbackHttpServer::redirect(const QByteArray& location) {
  return {302, {{"Location", location}}, {}, 0};
}

LoopbackHttpServer::Response LoopbackHttpServer::scripted(const Request& request) const {
  const QList<QByteArray> parts = request.path.split('/');
  const QByteArray kind = parts.value(1);
  // Keeps what follows the first segment: for /redirect3/1/2.png the kind has 9 characters, so
  // mid(10) gives /1/2.png.
  const QByteArray rest = request.path.mid(kind.size() + 1);
  if (kind == "ok") return ok(png());
  // The request is already recorded when the script runs, so the first one counts as 1. The count
  // is per full path, so each tile gets its own 503.
  if (kind == "503once") return countFor(request.path) == 1 ? status(503) : ok(png());
  if (kind == "503x4") return status(503);
  if (kind.startsWith("redirect")) {
    // The number is how many redirects remain: /redirect2/a leads to /redirect1/a, then
    // /redirect0/a, which answers with the picture after two 302s.
    const int left = kind.mid(8).toInt();
    if (left == 0) return ok(png());
    return redirect("/redirect" + QByteArray::number(left - 1) + rest);
  }
  if (kind == "notimage") return ok("<html>not a tile</html>", "image/png");
  if (kind == "huge" || kind == "hugestream") {
    Response r = ok(QByteArray(3 << 20, 'x'), "image/png");
    r.announceLength = kind == "huge";
    return r;
  }
  if (kind == "slow") {
    Response r = ok(png());
    r.delayMs = m_slowDelayMs;
    return r;
  }
  return status(404);
}

void LoopbackHttpServer::releaseHeld() {
  // The list is emptied before the writes run, so an answer held meanwhile lands in the new list
  // and waits for the next release.
  for (const auto& write : std::exchange(m_held, {})) write();
}

void LoopbackHttpServer::onConnection() {
  while (QTcpSocket* socket = m_server.nextPendingConnection()) {
    // Shared by the socket's callbacks and the delayed write, which can outlive this loop turn.
    auto buffer = std::make_shared<QByteArray>();
    auto answered = std::make_shared<bool>(false);
    connect(socket, &QTcpSocket::disconnected, this, [this, socket, answered] {
      // A close that follows our own answer also arrives here; the flag keeps it from being
      // counted as abandoned.
      if (!*answered) ++m_abandoned;
      socket->deleteLater();
    });
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer, answered] {
      buffer->append(socket->readAll());
      const qsizetype end = buffer->indexOf("\r\n\r\n");
      // Headers can arrive in several pieces, so nothing happens until the blank line that ends
      // them is in the buffer.
      if (end < 0 || *answered) return;
      const QList<QByteArray> lines = buffer->left(end).split('\n');
      const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
      Request request{first.value(0), first.value(1), {}, m_clock.elapsed()};
      for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0) {
          request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                 lines[i].mid(colon + 1).trimmed());
        }
      }
      m_requests.append(request);
      emit requestReceived(request);
      const Response response = m_handler ? m_handler(request) : scripted(request);
      QByteArray bytes = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                         reasonFor(response.status) + "\r\n";
      for (const auto& [name, value] : response.headers) bytes += name + ": " + value + "\r\n";
      if (response.announceLength) {
        bytes += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
      }
      bytes += "Connection: close\r\n\r\n" + response.body;
      QPointer<QTcpSocket> guard(socket);
      const auto write = [guard, bytes, answered] {
        // After a delay or a hold the client may have left and the socket been deleted; the answer
        // is then dropped.
        if (!guard || guard->state() != QAbstractSocket::ConnectedState) return;
        *answered = true;
        guard->write(bytes);
        // Closes only after the queued bytes have been written, so a large body is not cut short.
        guard->disconnectFromHost();
      };
      const auto send = [this, write] {
        // Checked when the delay ends, not when the request arrives, so a delayed answer follows
        // the holding state of that moment.
        if (m_holding) {
          m_held.append(write);
        } else {
          write();
        }
      };
      if (response.delayMs > 0) {
        // With the server as context, the timer does not fire once the server is destroyed.
        QTimer::singleShot(response.delayMs, this, send);
      } else {
        send();
      }
    });
  }
}
