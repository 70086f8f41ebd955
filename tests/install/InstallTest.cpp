// The tree `cmake --install` lays out, installed into a prefix of the test's own: the installed
// program starts from an unrelated folder and finds its assets, the desktop files validate, its
// copyright file, changelog and manual page are in place, the program is hardened, and the Debian
// package takes its dependencies from the program's libraries, passes lintian and comes out the
// same from two runs.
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

#include <iostream>
#include <memory>

namespace {

const QString kStartLine = QStringLiteral("[ZORVIK-5] Iniciando en Windows");
const QString kAppId = QStringLiteral("com.example.zorvik5");
#ifdef ZORVIK_HARDENED
constexpr bool kHardenedBuild = true;
#else
constexpr bool kHardenedBuild = false;
#endif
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

QString readAll(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST_F(Installed, LaysOutTheProgramItsAssetsAndItsDocumentation) {
  for (const QString& file :
       {QStringLiteral("bin/zorvik5"), QStringLiteral("share/zorvik5/assets/data/municipios_info.json"),
        QStringLiteral("share/doc/zorvik5/copyright"), QStringLiteral("share/doc/zorvik5/changelog.gz"),
        QStringLiteral("share/man/man1/zorvik5.1.gz"), QStringLiteral("share/lintian/overrides/zorvik5"),
        "share/applications/" + kAppId + ".desktop", "share/metainfo/" + kAppId + ".metainfo.xml",
        "share/icons/hicolor/scalable/apps/" + kAppId + ".svg"}) {
    EXPECT_TRUE(QFileInfo(path(file)).isFile()) << file.toStdString();
  }
  EXPECT_TRUE(QFileInfo(path("bin/zorvik5")).isExecutable());
  // The staged extras follow whatever the build staged beside the program.
  const QDir staged(QStringLiteral(ZORVIK_BINARY_DIR "/bin/assets"));
  for (const QString& file : {QStringLiteral("geo/tamaulipas_municipios.geojson"),
                              QStringLiteral("fonts/material-icons-outlined.woff")}) {
    EXPECT_EQ(QFileInfo(path("share/zorvik5/assets/" + file)).isFile(), staged.exists(file))
        << file.toStdString();
  }
  // The regular icon font is the system's, and the licences are in the copyright file.
  for (const QString& file :
       {QStringLiteral("fonts/MaterialIcons-Regular.ttf"), QStringLiteral("geo/LICENSE-boundaries.txt"),
        QStringLiteral("fonts/LICENSE-material-icons-outlined.txt")}) {
    EXPECT_FALSE(QFile::exists(path("share/zorvik5/assets/" + file))) << file.toStdString();
  }
  EXPECT_EQ(AssetStore::rootFor(path("bin")), path("share/zorvik5"));
}

// The program's own MIT licence, and the data's and the shipped font's, in one machine-readable file.
TEST_F(Installed, CopyrightFileCoversTheProgramTheDataAndTheFonts) {
  const QString copyright = readAll(path("share/doc/zorvik5/copyright"));
  const QString licence = readAll(QStringLiteral(ZORVIK_SOURCE_DIR "/LICENSE"));
  ASSERT_TRUE(licence.startsWith("MIT License")) << licence.left(80).toStdString();
  EXPECT_TRUE(copyright.startsWith(
      "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"));
  for (const char* part :
       {"Files: *\n", "Files: assets/data/municipios_info.json\n",
        "Files: assets/geo/tamaulipas_municipios.geojson\n",
        "Files: assets/fonts/material-icons-outlined.woff\n", "License: Expat\n",
        "License: INEGI-free-use\n", "License: Apache-2.0\n", "Phantom Insights",
        "fonts-material-design-icons-iconfont", "fonts-roboto"}) {
    EXPECT_TRUE(copyright.contains(QLatin1String(part))) << part;
  }
  // The licence's terms, word for word as in LICENSE.
  const QString terms = licence.mid(licence.indexOf("Permission is hereby granted"));
  QString indented = copyright.mid(copyright.indexOf(" Permission is hereby granted"));
  indented = indented.left(indented.indexOf("\n\n") + 1);
  indented.replace("\n .\n", "\n\n").replace("\n ", "\n");
  EXPECT_EQ(indented.mid(1), terms);
}

TEST_F(Installed, ManualPageRenders) {
  if (tool("man").isEmpty()) GTEST_SKIP() << "man not found: install the Debian package man-db";
  QProcess man;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("MANWIDTH", "80");
  env.insert("LC_ALL", "C.UTF-8");
  man.setProcessEnvironment(env);
  man.start(tool("man"), {"--warnings", "-l", path("share/man/man1/zorvik5.1.gz")});
  ASSERT_TRUE(man.waitForFinished(60000));
  const QString page = QString::fromUtf8(man.readAllStandardOutput());
  EXPECT_EQ(man.exitCode(), 0);
  EXPECT_EQ(QString::fromUtf8(man.readAllStandardError()), QString());
  for (const char* section : {"NAME", "SYNOPSIS", "OPTIONS", "ENVIRONMENT", "FILES", "TILE SOURCE",
                              "KEYS", "EXIT STATUS", "--tile-url", "--version", "ZORVIK_TILE_URL",
                              "XDG_CACHE_HOME"}) {
    EXPECT_TRUE(page.contains(QLatin1String(section))) << section;
  }
}

// Debian's default hardening, as hardening-check reads it from the installed program. Its control
// flow line is left out: Debian 12's C start files carry no CET property, so no program linked on
// it has one, whatever its own objects were compiled with.
TEST_F(Installed, ProgramIsHardened) {
  if (!kHardenedBuild) GTEST_SKIP() << "a sanitizer or debug build, not hardened";
  if (tool("hardening-check").isEmpty())
    GTEST_SKIP() << "hardening-check not found: install the Debian package devscripts";
  const Finished check = run(tool("hardening-check"), {"--nocfprotection", path("bin/zorvik5")});
  EXPECT_EQ(check.exitCode, 0) << check.output.toStdString();
  for (const char* line : {"Position Independent Executable: yes", "Stack protected: yes",
                           "Fortify Source functions: yes", "Read-only relocations: yes",
                           "Immediate binding: yes"}) {
    EXPECT_TRUE(check.output.contains(QLatin1String(line))) << line << "\n" << check.output.toStdString();
  }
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
  // The other validator; its strict mode also wants the project's web address, which it has not.
  if (const QString util = tool("appstream-util"); !util.isEmpty()) {
    const Finished relaxed =
        run(util, {"validate-relax", "--nonet", path("share/metainfo/" + kAppId + ".metainfo.xml")});
    EXPECT_EQ(relaxed.exitCode, 0) << relaxed.output.toStdString();
  }
}

// Packs the build with cpack into `folder` and returns the package's path, or empty.
QString pack(const QString& folder, QString* log) {
  const Finished cpack = run(QStringLiteral(ZORVIK_CPACK_COMMAND),
                             {"-G", "DEB", "--config", ZORVIK_BINARY_DIR "/CPackConfig.cmake", "-B", folder});
  *log = cpack.output;
  const QStringList debs = QDir(folder).entryList({"*.deb"}, QDir::Files);
  return cpack.exitCode == 0 && debs.size() == 1 ? QDir(folder).filePath(debs.first()) : QString();
}

TEST_F(Installed, DebianPackageTakesItsDependenciesFromTheProgramsLibraries) {
  if (tool("dpkg-shlibdeps").isEmpty() || tool("dpkg-deb").isEmpty())
    GTEST_SKIP() << "dpkg-shlibdeps not found: install the Debian package dpkg-dev";
  QTemporaryDir out;
  QTemporaryDir again;
  ASSERT_TRUE(out.isValid() && again.isValid());
  QString log;
  const QString deb = pack(out.path(), &log);
  ASSERT_FALSE(deb.isEmpty()) << log.toStdString();

  const Finished depends = run(tool("dpkg-deb"), {"--field", deb, "Depends"});
  ASSERT_EQ(depends.exitCode, 0) << depends.output.toStdString();
  for (const char* package : {"libqt6widgets6", "libqt6network6", "libqt6concurrent6", "libc6",
                              "qt6-qpa-plugins", "fonts-roboto", "fonts-material-design-icons-iconfont"}) {
    EXPECT_TRUE(depends.output.contains(QLatin1String(package)))
        << package << " not in " << depends.output.toStdString();
  }
  EXPECT_EQ(run(tool("dpkg-deb"), {"--field", deb, "Recommends"}).output.trimmed(),
            QStringLiteral("ca-certificates"));
  const Finished contents = run(tool("dpkg-deb"), {"--contents", deb});
  for (const QString& file : {QStringLiteral("./usr/bin/zorvik5"),
                              QStringLiteral("./usr/share/zorvik5/assets/data/municipios_info.json"),
                              QStringLiteral("./usr/share/doc/zorvik5/copyright"),
                              QStringLiteral("./usr/share/man/man1/zorvik5.1.gz"),
                              "./usr/share/applications/" + kAppId + ".desktop",
                              "./usr/share/metainfo/" + kAppId + ".metainfo.xml"}) {
    EXPECT_TRUE(contents.output.contains(file)) << file.toStdString();
  }
  EXPECT_FALSE(contents.output.contains("MaterialIcons-Regular")) << contents.output.toStdString();

  // The same build packs into the same bytes: file times come from the last commit.
  const QString second = pack(again.path(), &log);
  ASSERT_FALSE(second.isEmpty()) << log.toStdString();
  QFile first(deb);
  QFile other(second);
  ASSERT_TRUE(first.open(QIODevice::ReadOnly) && other.open(QIODevice::ReadOnly));
  EXPECT_TRUE(first.readAll() == other.readAll()) << "two cpack runs gave different packages";

  if (!kHardenedBuild) return;  // a sanitizer or debug build, which lintian would rightly fault
  if (tool("lintian").isEmpty()) {
    std::cout << "lintian not found (Debian package lintian): the package's lint is not checked\n";
    return;
  }
  const Finished lint = run(tool("lintian"), {"--pedantic", "--display-info", deb});
  for (const QString& line : lint.output.split('\n')) {
    EXPECT_FALSE(line.startsWith("E: ") || line.startsWith("W: ")) << lint.output.toStdString();
  }
}

}  // namespace
