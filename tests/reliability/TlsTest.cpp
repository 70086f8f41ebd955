/*
 * Checks over real TLS handshakes how the map's tile loading treats server certificates. A helper
 * makes a throwaway self-signed certificate, which a local tile server then presents. The first
 * test expects the handshake to fail and the tile to be reported once; the second names the same
 * certificate through environment variables and expects a request to arrive. The last test opens
 * no connection and searches the program's sources for calls that would loosen verification.
 * Without a TLS backend or a usable certificate, the handshake tests skip.
 */
#include "FaultTileServer.h"

#include "map/MapView.h"
#include "map/TileNetwork.h"
#include "platform/DebugLog.h"
#include "support/ScopedEnv.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A fresh self-signed certificate for 127.0.0.1, made with the openssl tool; null if that fails.
QSslConfiguration selfSignedServerConfig(const QTemporaryDir& dir) {
  const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
  if (openssl.isEmpty()) return {};
  QProcess process;
  // -nodes leaves the key unencrypted, so it can be read below without a passphrase. The
  // subjectAltName entry carries the address the client dials, so the host name check can pass
  // once the issuer is accepted.
  process.start(openssl, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                          "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                          dir.filePath("key.pem"), "-out", dir.filePath("cert.pem")});
  if (!process.waitForFinished(60000) || process.exitCode() != 0) return {};
  QFile certFile(dir.filePath("cert.pem"));
  QFile keyFile(dir.filePath("key.pem"));
  if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) return {};
  const QSslCertificate cert(&certFile, QSsl::Pem);
  const QSslKey key(&keyFile, QSsl::Rsa, QSsl::Pem);
  // Parsing a bad PEM file raises no error and just gives a null object, so both are checked
  // before use.
  if (cert.isNull() || key.isNull()) return {};
  QSslConfiguration config = QSslConfiguration::defaultConfiguration();
  config.setLocalCertificate(cert);
  config.setPrivateKey(key);
  config.setPeerVerifyMode(QSslSocket::VerifyNone);  // the server asks nothing of the client
  return config;
}

}  // namespace

TEST(Tls, ATileServerWithASelfSignedCertificateIsRefused) {
  if (!QSslSocket::supportsSsl()) GTEST_SKIP() << "no TLS backend in this Qt build";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QSslConfiguration config = selfSignedServerConfig(dir);
  if (config.isNull()) GTEST_SKIP() << "could not make a certificate with the openssl tool";
  FaultTileServer server(FaultTileServer::Fault::handshakeOnly, config);
  ASSERT_TRUE(server.baseUrl().startsWith("https://127.0.0.1:"));

  // Declared before the sink that captures it by reference, and still alive when the previous sink
  // is put back.
  QStringList log;
  const debuglog::Sink previous = debuglog::setSink([&](const QString& line) { log.append(line); });
  {
    TileSource source;
    source.urlTemplate = server.baseUrl() + QStringLiteral("/{z}/{x}/{y}.png");
    MapView view(source);  // the product's own network access
    view.resize(256, 256);
    view.setCamera({{0, 0}, 0.0, 0});
    // Rendering the widget off screen is enough to make it ask for its tile; the view is never
    // shown.
    view.grab();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !log.isEmpty(); }, 20000));
    // The first line has arrived; this extra wait gives a repeated failure line time to show up,
    // which the size check below would then catch.
    QTest::qWait(100);
    EXPECT_FALSE(view.tileLayer()->cache().contains({0, 0, 0}));
    EXPECT_EQ(view.tileLayer()->loader().pendingCount(), 0);
  }
  // Restored only after the view is gone, so lines logged during its destruction are counted too.
  debuglog::setSink(previous);
  ASSERT_EQ(log.size(), 1) << log.join('\n').toStdString();
  EXPECT_TRUE(log.front().startsWith("Tile 0/0/0 failed: ")) << log.front().toStdString();
  EXPECT_TRUE(server.counts().isEmpty()) << "a request got through the refused handshake";
}

TEST(Tls, CertificatesNamedBySslCertFileOrDirAreTrustedBesideTheSystems) {
  if (!QSslSocket::supportsSsl()) GTEST_SKIP() << "no TLS backend in this Qt build";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QSslConfiguration serverConfig = selfSignedServerConfig(dir);
  if (serverConfig.isNull()) GTEST_SKIP() << "could not make a certificate with the openssl tool";
  const QSslCertificate ours = serverConfig.localCertificate();
  const QList<QSslCertificate> system = QSslConfiguration::systemCaCertificates();
  {
    ScopedEnv file("SSL_CERT_FILE");
    ScopedEnv folder("SSL_CERT_DIR");
    // With neither variable naming anything there is no configuration at all, rather than one
    // holding just the system's certificates.
    EXPECT_FALSE(tileTlsConfiguration().has_value());
  }
  struct Case {
    const char* name;
    const char* variable;
    QString value;
  };
  // The folder case puts a missing directory first in the colon-separated list, so it also shows
  // that such an entry does not stop the later ones from being read.
  for (const Case& c : {Case{"file", "SSL_CERT_FILE", dir.filePath("cert.pem")},
                        Case{"folders", "SSL_CERT_DIR", "/nonexistent:" + dir.path()}}) {
    SCOPED_TRACE(c.name);
    ScopedEnv file("SSL_CERT_FILE");
    ScopedEnv folder("SSL_CERT_DIR");
    // Declared last, so it sets its variable after the two above have acted and is undone before
    // them.
    ScopedEnv named(c.variable, c.value.toUtf8());
    const std::optional<QSslConfiguration> config = tileTlsConfiguration();
    ASSERT_TRUE(config.has_value());
    const QList<QSslCertificate> trusted = config->caCertificates();
    EXPECT_TRUE(trusted.contains(ours));
    // The named certificate must add to the system's list, not replace it, or public tile servers
    // would stop being accepted.
    for (const QSslCertificate& root : system) EXPECT_TRUE(trusted.contains(root));
    EXPECT_EQ(config->peerVerifyMode(), QSslConfiguration::defaultConfiguration().peerVerifyMode());

    // The server the certificate belongs to is now reached.
    FaultTileServer server(FaultTileServer::Fault::handshakeOnly, serverConfig);
    TileSource source;
    source.urlTemplate = server.baseUrl() + QStringLiteral("/{z}/{x}/{y}.png");
    MapView view(source);
    view.resize(256, 256);
    view.setCamera({{0, 0}, 0.0, 0});
    view.grab();
    // A request can be counted only after the handshake has finished, so one arrival proves that
    // the client accepted the certificate.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !server.counts().isEmpty(); }, 20000));
  }
}

// A plain text search, so a forbidden word fails the test even inside a comment or a string. Test
// code may use these words, as the helper above does, because only the src tree is searched.
TEST(Tls, NothingInTheProgramTurnsCertificateChecksOff) {
  const QString sources = QStringLiteral(ZORVIK_TEST_FIXTURES "/../src");
  const QStringList forbidden = {"VerifyNone", "QueryPeer", "ignoreSslErrors", "setPeerVerifyMode",
                                 "setPeerVerifyDepth", "sslErrors", "QSslConfiguration::setDefault"};
  int files = 0;
  QDirIterator it(sources, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile file(it.next());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    const QString text = QString::fromUtf8(file.readAll());
    ++files;
    for (const QString& word : forbidden) {
      EXPECT_FALSE(text.contains(word)) << word.toStdString() << " in " << file.fileName().toStdString();
    }
  }
  // Guards against an empty pass: with a wrong path the loop would visit no file and find nothing
  // forbidden.
  EXPECT_GT(files, 20) << "the program's sources were not found under " << sources.toStdString();
}
