#pragma once

#include <QByteArray>
#include <QColor>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>

#include <functional>
#include <utility>

// A small HTTP/1.1 server on 127.0.0.1 for network tests. Every answer closes its connection.
// Without a handler of its own it follows a script chosen by the first path segment:
//   /ok/...          200 with a PNG
//   /503once/...     503 the first time a path is asked for, then 200 with a PNG
//   /503x4/...       503 every time
//   /redirectN/...   302 to /redirect(N-1)/..., /redirect0/... answers 200 with a PNG
//   /404/...         404
//   /notimage/...    200 with a body that is not an image
//   /huge/...        200 with 3 MiB that is not an image
//   /hugestream/...  the same without announcing its length
//   /slow/...        nothing until `slowDelayMs` has passed, then 200 with a PNG
class LoopbackHttpServer : public QObject {
  Q_OBJECT
 public:
  struct Request {
    QByteArray method;
    QByteArray path;
    QHash<QByteArray, QByteArray> headers;  // names in lower case
    qint64 receivedMs = 0;                  // since the server started
  };

  struct Response {
    int status = 200;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int delayMs = 0;
    bool announceLength = true;  // false: no Content-Length, the closed connection ends the body
  };

  using Handler = std::function<Response(const Request&)>;

  LoopbackHttpServer();

  quint16 port() const { return m_server.serverPort(); }
  // "http://127.0.0.1:<port>"
  QString baseUrl() const;
  void setHandler(Handler handler) { m_handler = std::move(handler); }
  void setSlowDelayMs(int ms) { m_slowDelayMs = ms; }
  // While holding, answers wait (after any delay of their own) until `releaseHeld`.
  void setHolding(bool holding) { m_holding = holding; }
  qsizetype heldCount() const { return m_held.size(); }
  // Sends every answer held so far; holding goes on if it was on.
  void releaseHeld();
  // Stops listening: connections are refused from now on, as from a server that is down.
  void stop() { m_server.close(); }

  const QList<Request>& requests() const { return m_requests; }
  int countFor(const QByteArray& path) const;
  // Connections the client closed before it was answered.
  int abandoned() const { return m_abandoned; }

  static QByteArray png(QColor color = QColor(0x40, 0x80, 0xC0), int size = 256);
  static Response ok(QByteArray body, QByteArray contentType = "image/png");
  static Response status(int code);
  static Response redirect(const QByteArray& location);

 signals:
  void requestReceived(const LoopbackHttpServer::Request& request);

 private:
  void onConnection();
  Response scripted(const Request& request) const;

  QTcpServer m_server;
  QElapsedTimer m_clock;
  Handler m_handler;
  int m_slowDelayMs = 60000;
  QList<Request> m_requests;
  int m_abandoned = 0;
  bool m_holding = false;
  QList<std::function<void()>> m_held;
};
