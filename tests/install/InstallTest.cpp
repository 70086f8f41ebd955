// The tree `cmake --install` lays out, installed into a prefix of the test's own: the installed
// program starts from an unrelated folder and finds its assets, the desktop files validate, and
// the Debian package takes its dependencies from the program's libraries.
//
// The 43 municipalities are observed on the real screen loaded in this process from the assets
// folder the program's own lookup finds from <prefix>/bin; the installed program, started
// meanwhile, must write its start-up line first and no loading diagnostic. Tiles come from a
// loopback server.
#include "RealPage.h"
#include "platform/AssetStore.h"
#include "support/LoopbackHttpServer.h"
#include "ui/MapaTamaulipasPageState.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QString kStartLine = QStringLiteral("[ZORVIK-5] Iniciando en Windows");
const QString kAppId = QStringLiteral("com.example.zorvik5");
// A loopback port nothing listens on.
const QString kNoProxyListening = QStringLiteral("http://127.0.0.1:9");

struct Finished {
  int exitCode = -1;
  QString output;
};

Finished run(const QString& program, const QStringList& arguments, const QString& workDir = {}) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  if (!workDir.isEmpty()) process.setWorkingDirectory(workDir);
  process.start(program, arguments);
  Finished result;
  if (!process.waitForFinished(300000)) return result;
  result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  result.output = QString::fromUtf8(process.readAll());
  return result;
}

class Installed : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    prefix_ = std::make_unique<QTemporaryDir>();
    install_ = run(QStringLiteral(ZORVIK_CMAKE_COMMAND),
                   {"--install", ZORVIK_BINARY_DIR, "--prefix", prefix_->path()});
  }
  static void TearDownTestSuite() { prefix_.reset(); }

  void SetUp() override { ASSERT_EQ(install_.exitCode, 0) << install_.output.toStdString(); }

  static QString path(const QString& relative) { return QDir(prefix_->path()).filePath(relative); }

  static std::unique_ptr<QTemporaryDir> prefix_;
  static Finished install_;
};

std::unique_ptr<QTemporaryDir> Installed::prefix_;
Finished Installed::install_;

// The path of a tool, or empty when it is not installed.
QString tool(const char* name) { return QStandardPaths::findExecutable(QString::fromLatin1(name)); }

TEST_F(Installed, LaysOutTheProgramItsAssetsAndTheirLicences) {
  for (const QString& file :
       {QStringLiteral("bin/zorvik5"), QStringLiteral("share/zorvik5/assets/data/municipios_info.json"),
        QStringLiteral("share/zorvik5/assets/geo/LICENSE-boundaries.txt"),
        QStringLiteral("share/zorvik5/assets/fonts/MaterialIcons-Regular.ttf"),
        QStringLiteral("share/zorvik5/assets/fonts/LICENSE-MaterialIcons-Regular.txt"),
        "share/applications/" + kAppId + ".desktop", "share/metainfo/" + kAppId + ".metainfo.xml",
        "share/icons/hicolor/scalable/apps/" + kAppId + ".svg"}) {
    EXPECT_TRUE(QFileInfo(path(file)).isFile()) << file.toStdString();
  }
  EXPECT_TRUE(QFileInfo(path("bin/zorvik5")).isExecutable());
  // The staged extras follow whatever the build staged beside the program.
  const QDir staged(QStringLiteral(ZORVIK_BINARY_DIR "/bin/assets"));
  for (const QString& file : {QStringLiteral("geo/tamaulipas_municipios.geojson"),
                              QStringLiteral("fonts/material-icons-outlined.woff"),
                              QStringLiteral("fonts/LICENSE-material-icons-outlined.txt")}) {
    EXPECT_EQ(QFileInfo(path("share/zorvik5/assets/" + file)).isFile(), staged.exists(file))
        << file.toStdString();
  }
  EXPECT_EQ(AssetStore::rootFor(path("bin")), path("share/zorvik5"));
}

TEST_F(Installed, ProgramStartsFromAnUnrelatedFolderAndLoadsTheMunicipalities) {
  if (!QFile::exists(path("share/zorvik5/assets/geo/tamaulipas_municipios.geojson")))
    GTEST_SKIP() << "the build staged no boundary data set";
  LoopbackHttpServer tiles;
  const QString tileUrl = tiles.baseUrl() + QStringLiteral("/ok/{z}/{x}/{y}.png");
  QTemporaryDir elsewhere;
  ASSERT_TRUE(elsewhere.isValid());
  const QDir home(elsewhere.path());
  ASSERT_TRUE(home.mkpath("runtime") && home.mkpath("cache"));
  QFile::setPermissions(home.filePath("runtime"),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

  QProcess program;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("ZORVIK_TILE_URL", tileUrl);
  // Whatever tile source the program takes, nothing it sends leaves this machine.
  for (const char* proxy : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY"})
    env.insert(proxy, kNoProxyListening);
  for (const char* bypass : {"no_proxy", "NO_PROXY"}) env.remove(bypass);
  env.insert("XDG_CACHE_HOME", home.filePath("cache"));
  env.insert("XDG_RUNTIME_DIR", home.filePath("runtime"));
  program.setProcessEnvironment(env);
  program.setWorkingDirectory(elsewhere.path());
  QByteArray err;
  QObject::connect(&program, &QProcess::readyReadStandardError,
                   [&] { err += program.readAllStandardError(); });
  program.start(path("bin/zorvik5"), {});
  ASSERT_TRUE(program.waitForStarted(30000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return err.contains('\n'); }, 30000));

  // The same load, from the folder the program's lookup finds, runs here meanwhile.
  {
    RealPage page(TileSource{tileUrl}, {1280, 800}, AssetStore::rootFor(path("bin")));
    ASSERT_TRUE(page.waitLoaded());
    ASSERT_TRUE(page.state().municipios());
    EXPECT_EQ(page.state().municipios()->size(), 43u);
    EXPECT_TRUE(page.log().isEmpty()) << page.log().join('\n').toStdString();
  }
  program.terminate();
  program.waitForFinished(30000);
  err += program.readAllStandardError();

  const QStringList lines = QString::fromUtf8(err).split('\n', Qt::SkipEmptyParts);
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_EQ(lines.first(), kStartLine);
  EXPECT_EQ(lines.count(kStartLine), 1);
  for (const QString& line : lines) {
    EXPECT_FALSE(line.startsWith("ERROR cargando") || line.contains("exception"))
        << line.toStdString();
  }
}

TEST_F(Installed, DesktopEntryAndMetainfoValidate) {
  const QString desktopValidate = tool("desktop-file-validate");
  const QString appstream = tool("appstreamcli");
  if (desktopValidate.isEmpty() || appstream.isEmpty())
    GTEST_SKIP() << "desktop-file-validate or appstreamcli not found: install the Debian packages "
                    "desktop-file-utils and appstream";
  const Finished desktop = run(desktopValidate, {path("share/applications/" + kAppId + ".desktop")});
  EXPECT_EQ(desktop.exitCode, 0) << desktop.output.toStdString();
  EXPECT_EQ(desktop.output, QString());
  // The tree check also finds the desktop entry and icon the metainfo refers to.
  const Finished metainfo = run(appstream, {"validate-tree", "--no-net", "--pedantic", prefix_->path()});
  EXPECT_EQ(metainfo.exitCode, 0) << metainfo.output.toStdString();
}

TEST_F(Installed, DebianPackageTakesItsDependenciesFromTheProgramsLibraries) {
  if (tool("dpkg-shlibdeps").isEmpty() || tool("dpkg-deb").isEmpty())
    GTEST_SKIP() << "dpkg-shlibdeps not found: install the Debian package dpkg-dev";
  QTemporaryDir out;
  ASSERT_TRUE(out.isValid());
  const Finished cpack = run(QStringLiteral(ZORVIK_CPACK_COMMAND),
                        {"-G", "DEB", "--config", ZORVIK_BINARY_DIR "/CPackConfig.cmake", "-B",
                         out.path()});
  ASSERT_EQ(cpack.exitCode, 0) << cpack.output.toStdString();
  const QStringList debs = QDir(out.path()).entryList({"*.deb"}, QDir::Files);
  ASSERT_EQ(debs.size(), 1) << cpack.output.toStdString();
  const QString deb = QDir(out.path()).filePath(debs.first());

  const Finished depends = run(tool("dpkg-deb"), {"--field", deb, "Depends"});
  ASSERT_EQ(depends.exitCode, 0) << depends.output.toStdString();
  for (const char* package : {"libqt6widgets6", "libqt6network6", "libqt6concurrent6", "libc6",
                              "qt6-qpa-plugins", "fonts-roboto"}) {
    EXPECT_TRUE(depends.output.contains(QLatin1String(package)))
        << package << " not in " << depends.output.toStdString();
  }
  const Finished contents = run(tool("dpkg-deb"), {"--contents", deb});
  for (const QString& file : {QStringLiteral("./usr/bin/zorvik5"),
                              QStringLiteral("./usr/share/zorvik5/assets/data/municipios_info.json"),
                              "./usr/share/applications/" + kAppId + ".desktop",
                              "./usr/share/metainfo/" + kAppId + ".metainfo.xml"}) {
    EXPECT_TRUE(contents.output.contains(file)) << file.toStdString();
  }
}

}  // namespace
