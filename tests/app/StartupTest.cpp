#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kStartLine = QStringLiteral("[ZORVIK-5] Iniciando en Windows");

QString appPath() { return QDir(QCoreApplication::applicationDirPath()).filePath("zorvik5"); }

// Runs the app headless until its standard error holds `until` (or a generous bound passes),
// then stops it and returns everything it wrote there.
QString runUntil(const QString& program, const QString& until) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  process.setProcessEnvironment(env);
  process.start(program, {});
  if (!process.waitForStarted(30000)) return {};
  QByteArray err;
  for (int i = 0; i < 300 && !QString::fromUtf8(err).contains(until); ++i) {
    process.waitForReadyRead(100);
    err += process.readAllStandardError();
    if (process.state() == QProcess::NotRunning) break;
  }
  process.kill();
  process.waitForFinished(10000);
  err += process.readAllStandardError();
  return QString::fromUtf8(err);
}

}  // namespace

TEST(Startup, WritesTheStartLineOnce) {
  const QString err = runUntil(appPath(), kStartLine + "\n");
  EXPECT_EQ(err.count(kStartLine), 1) << err.toStdString();
  EXPECT_TRUE(err.split(u'\n').contains(kStartLine)) << err.toStdString();
}

TEST(Startup, MissingBoundaryFileIsReportedAndTheAppKeepsRunning) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString program = dir.filePath("zorvik5");
  ASSERT_TRUE(QFile::copy(appPath(), program));
  QDir(dir.path()).mkpath("assets/data");
  ASSERT_TRUE(QFile::copy(QDir(QCoreApplication::applicationDirPath()).filePath("assets/data/municipios_info.json"),
                          dir.filePath("assets/data/municipios_info.json")));
  const QString err = runUntil(program, "ERROR cargando GeoJSON");
  EXPECT_EQ(err.count("ERROR cargando GeoJSON \"assets/geo/tamaulipas_municipios.geojson\": "), 1)
      << err.toStdString();
}
