/*
 * Makes a throw-away CA and a server certificate, starts the Python tile backend, puts nginx in
 * front of it and turns nginx's access log back into request timings. The constructor runs these
 * steps in order, because the nginx configuration needs both the certificate files and the port
 * the backend prints. The first step that fails leaves its reason in m_failure, and the later ones
 * do not run. Certificates, configuration and logs share the folder m_dir, so they last as long as
 * the object.
 */
#include "NginxTileServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <algorithm>
#include <unistd.h>

namespace {

constexpr int kStartWaitMs = 20000;

// Tries PATH first, then the sbin folders, which an ordinary user's PATH often leaves out. An
// empty result means the program is in neither, which the constructor reports as not installed.
QString tool(const QString& name) {
  const QString found = QStandardPaths::findExecutable(name);
  return found.isEmpty() ? QStandardPaths::findExecutable(name, {"/usr/sbin", "/usr/local/sbin"}) : found;
}

// A port free a moment ago; nginx binds it soon after.
quint16 freePort() {
  // Listening on port 0 lets the system choose the port. The probe closes on return, so nothing
  // reserves the number afterwards. 0 means that listening failed.
  QTcpServer probe;
  return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

// Blocks for up to 60 s. A program that cannot start, runs too long, crashes or exits with a code
// other than 0 gives false.
bool run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
         process.exitCode() == 0;
}

// A completed TCP connection is enough: no TLS handshake is tried, so the same check serves the
// HTTPS and the HTTP port.
bool accepts(quint16 port) {
  QTcpSocket socket;
  socket.connectToHost(QHostAddress::LocalHost, port);
  return socket.waitForConnected(1000);
}

}  // namespace

NginxTileServer::NginxTileServer() {
  if (!m_dir.isValid()) {
    m_failure = QStringLiteral("no temporary folder");
  } else if (tool(QStringLiteral("nginx")).isEmpty()) {
    m_failure = QStringLiteral("nginx is not installed (tools/dev.sh installs it)");
  } else if (tool(QStringLiteral("python3")).isEmpty() || tool(QStringLiteral("openssl")).isEmpty()) {
    m_failure = QStringLiteral("python3 or openssl is not installed");
  } else if (!makeCertificates()) {
    m_failure = QStringLiteral("openssl could not make the test certificates");
  } else if (!startBackend()) {
    m_failure = QStringLiteral("the tile backend did not start");
  } else if (!startNginx()) {
    QFile errors(m_dir.filePath(QStringLiteral("error.log")));
    errors.open(QIODevice::ReadOnly);
    m_failure = QStringLiteral("nginx did not start: ") + QString::fromUtf8(errors.readAll());
  }
}

NginxTileServer::~NginxTileServer() {
  // Stopping both processes in the destructor's body matters: the members are destroyed after it,
  // and m_dir then removes the folder nginx writes its logs to. Each process gets 10 s to end by
  // itself before it is killed.
  for (QProcess* process : {&m_nginx, &m_backend}) {
    if (process->state() == QProcess::NotRunning) continue;
    process->terminate();
    if (!process->waitForFinished(10000)) {
      process->kill();
      process->waitForFinished(5000);
    }
  }
}

QString NginxTileServer::httpsTemplate() const {
  return QStringLiteral("https://127.0.0.1:%1/{z}/{x}/{y}.png").arg(m_httpsPort);
}

QString NginxTileServer::httpTemplate() const {
  return QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(m_httpPort);
}

bool NginxTileServer::makeCertificates() {
  const QString openssl = tool(QStringLiteral("openssl"));
  const auto at = [this](const char* name) { return m_dir.filePath(QString::fromLatin1(name)); };
  QFile extensions(at("server.ext"));
  if (!extensions.open(QIODevice::WriteOnly)) return false;
  // The URL templates name the server by address, and TLS clients match an address against the IP
  // entries of subjectAltName, so without this line the HTTPS connection would be refused.
  extensions.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
  extensions.close();
  // -nodes leaves the keys unencrypted, so neither openssl nor nginx stops to ask for a
  // passphrase.
  const QStringList ec = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
  // The order is fixed by the files: the CA's key and certificate, then the server's key and
  // signing request, then the certificate signed from all of these. The && chain stops at the
  // first command that fails.
  return run(openssl, QStringList{"req", "-x509"} + ec +
                          QStringList{"-days", "2", "-subj", "/CN=zorvik5 test CA", "-addext",
                                      "basicConstraints=critical,CA:TRUE", "-addext",
                                      "keyUsage=critical,keyCertSign,cRLSign", "-keyout", at("ca.key"),
                                      "-out", at("ca.pem")}) &&
         run(openssl, QStringList{"req"} + ec +
                          QStringList{"-subj", "/CN=127.0.0.1", "-keyout", at("server.key"), "-out",
                                      at("server.csr")}) &&
         run(openssl, {"x509", "-req", "-in", at("server.csr"), "-CA", at("ca.pem"), "-CAkey",
                       at("ca.key"), "-CAcreateserial", "-days", "2", "-extfile", at("server.ext"),
                       "-out", at("server.pem")});
}

bool NginxTileServer::startBackend() {
  // With port 0 the backend picks its own port, which is then read from what it prints on standard
  // error.
  m_backend.start(tool(QStringLiteral("python3")),
                  {QStringLiteral(ZORVIK_TEST_FIXTURES "/support/tile_server.py"), "--port", "0",
                   "--max-age", "0"});
  if (!m_backend.waitForStarted(kStartWaitMs)) return false;
  // "serving tiles on http://127.0.0.1:<port>/..."
  QByteArray said;
  QElapsedTimer waited;
  waited.start();
  // The message can arrive in pieces, so output is gathered until a line is complete; otherwise
  // the port could be cut short. A backend that exits or stays silent for 20 s ends the loop too.
  while (!said.contains('\n') && waited.elapsed() < kStartWaitMs && m_backend.state() == QProcess::Running) {
    m_backend.waitForReadyRead(500);
    said += m_backend.readAllStandardError();
  }
  const qsizetype colon = said.indexOf("127.0.0.1:");
  if (colon < 0) return false;
  m_backendPort = quint16(said.mid(colon + 10).split('/').value(0).toUInt());
  return m_backendPort != 0;
}

bool NginxTileServer::startNginx() {
  const QString root = m_dir.path();
  // Another process can take a port between freePort() and nginx binding it, so each attempt picks
  // two new ports and writes the configuration again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    m_httpsPort = freePort();
    m_httpPort = freePort();
    const QString location = QStringLiteral(
        "    location / {\n"
        "      proxy_pass http://127.0.0.1:%1;\n"
        "      proxy_http_version 1.1;\n"
        "      proxy_set_header Connection \"\";\n"
        "    }\n").arg(m_backendPort);
    // As root the workers would otherwise run as nobody, who cannot enter the temporary folder.
    const QString user = geteuid() == 0 ? QStringLiteral("user root;\n") : QString();
    // "daemon off" keeps nginx in the foreground, so m_nginx stays the process to watch and stop.
    // The log format's six fields, parted by spaces, are read by position in log(), so the two
    // must change together. The arg() calls fill the lowest marker left, wherever it occurs, so
    // their order must follow the numbering.
    const QString config = user + QStringLiteral(
        "daemon off;\n"
        "worker_processes 1;\n"
        "pid %1/nginx.pid;\n"
        "error_log %1/error.log warn;\n"
        "events { worker_connections 256; }\n"
        "http {\n"
        "  log_format tiles '$connection $status $request_time $msec $server_protocol $request_uri';\n"
        "  access_log %1/access.log tiles;\n"
        "  client_body_temp_path %1/client_body;\n"
        "  proxy_temp_path %1/proxy;\n"
        "  fastcgi_temp_path %1/fastcgi;\n"
        "  uwsgi_temp_path %1/uwsgi;\n"
        "  scgi_temp_path %1/scgi;\n"
        "  server {\n"
        "    listen 127.0.0.1:%2 ssl http2;\n"
        "    ssl_certificate %1/server.pem;\n"
        "    ssl_certificate_key %1/server.key;\n"
        "%4"
        "  }\n"
        "  server {\n"
        "    listen 127.0.0.1:%3;\n"
        "%4"
        "  }\n"
        "}\n").arg(root).arg(m_httpsPort).arg(m_httpPort).arg(location);
    QFile file(m_dir.filePath(QStringLiteral("nginx.conf")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    file.write(config.toUtf8());
    file.close();
    m_nginx.setProcessChannelMode(QProcess::ForwardedChannels);
    // -e names the error log on the command line as well, so complaints from before the
    // configuration is read also land in the file the constructor quotes.
    m_nginx.start(tool(QStringLiteral("nginx")),
                  {"-p", root, "-c", file.fileName(), "-e", m_dir.filePath(QStringLiteral("error.log"))});
    if (!m_nginx.waitForStarted(kStartWaitMs)) return false;
    QElapsedTimer waited;
    waited.start();
    // Ready means that both ports accept. If nginx exits, for instance because a port is in use,
    // the loop ends at once instead of lasting the full 20 s.
    while (m_nginx.state() == QProcess::Running && waited.elapsed() < kStartWaitMs) {
      if (accepts(m_httpsPort) && accepts(m_httpPort)) return true;
      QTest::qWait(50);
    }
    m_nginx.waitForFinished(5000);  // a port taken meanwhile: try others
  }
  return false;
}

bool NginxTileServer::set(const QByteArray& query) {
  QNetworkAccessManager network;
  network.setProxy(QNetworkProxy::NoProxy);
  QNetworkReply* reply = network.get(
      QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/_set?").arg(m_backendPort) + QString::fromLatin1(query))));
  // The reply makes progress only while events are processed, so this waits in an event loop
  // rather than blocking. An HTTP error status also sets error(), and so gives false.
  const bool done = QTest::qWaitFor([&] { return reply->isFinished(); }, kStartWaitMs);
  const bool ok = done && reply->error() == QNetworkReply::NoError;
  delete reply;
  return ok;
}

QList<NginxTileServer::Entry> NginxTileServer::log() const {
  QList<Entry> entries;
  QFile file(m_dir.filePath(QStringLiteral("access.log")));
  if (!file.open(QIODevice::ReadOnly)) return entries;
  for (const QByteArray& line : file.readAll().split('\n')) {
    const QList<QByteArray> f = line.split(' ');
    // The text after the last newline is empty and splits into a single field; it is skipped here,
    // as is any line with fewer than six.
    if (f.size() < 6) continue;
    Entry e;
    e.connection = f[0].toLongLong();
    e.status = f[1].toInt();
    e.endS = f[3].toDouble();
    // nginx logs the time a request ended and how long it took, so the start is the difference: an
    // end at 10.250 after 0.200 s gives 10.050.
    e.startS = e.endS - f[2].toDouble();
    e.protocol = f[4];
    e.path = f[5];
    entries.append(e);
  }
  return entries;
}

int NginxTileServer::mostAtOnce(const QList<Entry>& entries) {
  // +1 at each start, -1 at each end; an end and a start at the same millisecond are one
  // connection's requests one after the other, so ends count first.
  QList<std::pair<qint64, int>> events;
  for (const Entry& e : entries) {
    events.append({qint64(std::llround(e.startS * 1000)), +1});
    events.append({qint64(std::llround(e.endS * 1000)), -1});
  }
  // Pairs sort by time, then by second value, which puts -1 before +1. Requests over 100-300 and
  // 300-500 ms run 1, 0, 1, 0 and give 1; over 100-300 and 200-400 they run 1, 2, 1, 0 and give 2.
  std::sort(events.begin(), events.end());
  int now = 0;
  int most = 0;
  for (const auto& event : std::as_const(events)) {
    now += event.second;
    most = std::max(most, now);
  }
  return most;
}
