#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// Debian's nginx on 127.0.0.1, started for one test with a configuration of its own in a
// temporary folder: tiles over HTTPS with HTTP/2 (a certificate from a throw-away CA) and over
// plain HTTP/1.1, both proxied to tests/support/tile_server.py, whose answers the test can
// change. The access log records each request's connection, status and timing.
class NginxTileServer {
 public:
  struct Entry {
    qint64 connection = 0;
    int status = 0;
    double startS = 0;  // when nginx began reading the request, in seconds since the epoch
    double endS = 0;    // when it logged it
    QByteArray protocol;
    QByteArray path;
  };

  NginxTileServer();
  ~NginxTileServer();
  NginxTileServer(const NginxTileServer&) = delete;
  NginxTileServer& operator=(const NginxTileServer&) = delete;

  // Empty when running; otherwise why not (nginx, python3 or openssl missing, or a failure).
  const QString& failure() const { return m_failure; }
  // URL templates ending in /{z}/{x}/{y}.png.
  QString httpsTemplate() const;
  QString httpTemplate() const;
  // The throw-away CA that signed the HTTPS certificate, as PEM.
  QString caFile() const { return m_dir.filePath(QStringLiteral("ca.pem")); }

  // Changes the backend's answers from now on: "status=503&retry_after=5", "latency=200", ...
  bool set(const QByteArray& query);

  QList<Entry> log() const;
  // The most requests nginx was handling at once, over `entries`.
  static int mostAtOnce(const QList<Entry>& entries);

 private:
  bool makeCertificates();
  bool startBackend();
  bool startNginx();

  QTemporaryDir m_dir;
  QProcess m_backend;
  QProcess m_nginx;
  quint16 m_backendPort = 0;
  quint16 m_httpsPort = 0;
  quint16 m_httpPort = 0;
  QString m_failure;
};
