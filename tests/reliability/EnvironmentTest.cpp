#include "RealPage.h"
#include "map/MapView.h"
#include "map/TileNetwork.h"
#include "support/LoopbackHttpServer.h"
#include "support/ScopedEnv.h"
#include "ui/DrawerPanel.h"
#include "ui/MapaTamaulipasPageState.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

const QString kBoundaryPath = QStringLiteral("assets/geo/tamaulipas_municipios.geojson");
const QString kInfoPath = QStringLiteral("assets/data/municipios_info.json");
const QString kFixtures = QStringLiteral(ZORVIK_TEST_FIXTURES "/reliability/fixtures/markup/");

bool makeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool copyFixture(const QString& root, const QString& relative) {
  QDir().mkpath(QFileInfo(root + "/" + relative).absolutePath());
  return QFile::copy(kFixtures + relative, root + "/" + relative);
}

// The screen opened on the files under `root`, waited on until its load ends.
struct OpenedPage {
  explicit OpenedPage(const QString& root)
      : page(TileSource{QStringLiteral("http://127.0.0.1:9/{z}/{x}/{y}.png")}, {900, 700}, root),
        finished(page.waitLoaded()) {}

  MapaTamaulipasPageState& state() const { return page.state(); }
  // The debug lines about the data files; tile lines are about the unreachable tile server.
  QStringList log() const {
    QStringList lines = page.log();
    lines.removeIf([](const QString& line) { return line.startsWith(QLatin1String("Tile ")); });
    return lines;
  }

  RealPage page;
  bool finished;
};

}  // namespace

TEST(Environment, AnUnusableCacheFolderTurnsTheDiskCacheOffAndTilesStillLoad) {
  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  ASSERT_TRUE(makeFile(temp.filePath("blocker"), "a file, not a folder"));
  struct Case {
    const char* name;
    QString cacheHome;
    bool cacheExpected;
  };
  for (const Case& c : {Case{"usable folder", temp.filePath("cache"), true},
                        Case{"a file in the folder's place", temp.filePath("blocker/cache"), false}}) {
    SCOPED_TRACE(c.name);
    ScopedEnv cacheHome("XDG_CACHE_HOME", c.cacheHome.toUtf8());
    EXPECT_EQ(makeTileNetwork()->cache() != nullptr, c.cacheExpected);

    LoopbackHttpServer server;
    TileSource source;
    source.urlTemplate = server.baseUrl() + QStringLiteral("/ok/{z}/{x}/{y}.png");
    MapView view(source);
    view.resize(256, 256);
    view.setCamera({{0, 0}, 0.0, 0});
    view.grab();
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.tileLayer()->cache().contains({0, 0, 0}); },
                                10000));
    EXPECT_EQ(server.countFor("/ok/0/0/0.png"), 1);
  }
}

TEST(Environment, AReadOnlyCacheFolderTurnsTheDiskCacheOff) {
  if (geteuid() == 0) {
    GTEST_SKIP() << "running as root, so permission bits do not stop writes; the folder-is-a-file "
                    "case covers the unwritable cache";
  }
  QTemporaryDir temp;
  ASSERT_TRUE(QDir().mkpath(temp.filePath("cache")));
  ASSERT_TRUE(QFile::setPermissions(temp.filePath("cache"),
                                    QFile::ReadOwner | QFile::ExeOwner));
  ScopedEnv cacheHome("XDG_CACHE_HOME", temp.filePath("cache").toUtf8());
  EXPECT_EQ(makeTileNetwork()->cache(), nullptr);
  QFile::setPermissions(temp.filePath("cache"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(Environment, AnAssetsFolderWithoutReadPermissionLoadsNothing) {
  if (geteuid() == 0) {
    GTEST_SKIP() << "running as root, so permission bits do not stop reads";
  }
  QTemporaryDir temp;
  ASSERT_TRUE(copyFixture(temp.path(), kBoundaryPath));
  ASSERT_TRUE(copyFixture(temp.path(), kInfoPath));
  ASSERT_TRUE(QFile::setPermissions(temp.filePath("assets"), QFile::WriteOwner));
  {
    OpenedPage opened(temp.path());
    ASSERT_TRUE(opened.finished);
    EXPECT_TRUE(opened.state().municipios()->empty());
    EXPECT_TRUE(opened.state().info().empty());
    EXPECT_EQ(opened.log().size(), 1) << opened.log().join('\n').toStdString();
  }
  QFile::setPermissions(temp.filePath("assets"),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(Environment, AFolderInTheBoundaryFilesPlaceGivesTheDiagnosticAndAnEmptyList) {
  QTemporaryDir temp;
  ASSERT_TRUE(QDir().mkpath(temp.filePath(kBoundaryPath)));
  ASSERT_TRUE(copyFixture(temp.path(), kInfoPath));
  OpenedPage opened(temp.path());
  ASSERT_TRUE(opened.finished);
  EXPECT_TRUE(opened.state().municipios()->empty());
  EXPECT_EQ(opened.state().info().size(), 1u);  // the information file still loads
  ASSERT_EQ(opened.log().size(), 1) << opened.log().join('\n').toStdString();
  EXPECT_FALSE(opened.state().drawerPanel()->showsList());
}

TEST(Environment, AFolderInTheInformationFilesPlaceStoresNothing) {
  QTemporaryDir temp;
  ASSERT_TRUE(copyFixture(temp.path(), kBoundaryPath));
  ASSERT_TRUE(QDir().mkpath(temp.filePath(kInfoPath)));
  OpenedPage opened(temp.path());
  ASSERT_TRUE(opened.finished);
  EXPECT_TRUE(opened.state().municipios()->empty());
  EXPECT_TRUE(opened.state().filtrados()->empty());
  EXPECT_TRUE(opened.state().info().empty());
  EXPECT_TRUE(opened.log().isEmpty()) << opened.log().join('\n').toStdString();
  EXPECT_FALSE(opened.state().drawerPanel()->showsList());
}
