#include "ManualClock.h"
#include "geo/Mercator.h"
#include "map/MapView.h"
#include "map/TileNetwork.h"
#include "platform/DebugLog.h"
#include "support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <QNetworkDiskCache>
#include <QNetworkProxy>
#include <QStandardPaths>
#include <QTest>

#include <memory>

namespace {

constexpr QRgb kTileColour = 0xFF4080C0;

class TileLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    network.setProxy(QNetworkProxy::NoProxy);
    previousSink = debuglog::setSink([this](const QString& line) { log.append(line); });
  }
  void TearDown() override { debuglog::setSink(previousSink); }

  // A view whose one visible tile at zoom 0 is /<kind>/0/0/0.png.
  std::unique_ptr<MapView> makeView(const QString& kind, QSize size = {256, 256},
                                    Camera camera = {}) {
    TileSource source;
    source.urlTemplate = server.baseUrl() + "/" + kind + "/{z}/{x}/{y}.png";
    source.transferTimeoutMs = timeoutMs;
    auto view = std::make_unique<MapView>(source, &network, &clock);
    view->resize(size);
    view->setCamera(camera);
    view->grab();
    return view;
  }

  QRgb centrePixel(MapView& view) {
    const QImage image = view.grab().toImage();
    return image.pixel(image.width() / 2, image.height() / 2);
  }

  bool waitForTile(MapView& view, const TileId& id) {
    return QTest::qWaitFor([&] { return view.tileLayer()->cache().contains(id); }, 5000);
  }

  bool waitForLog(int lines) {
    return QTest::qWaitFor([&] { return log.size() >= lines; }, 5000);
  }

  LoopbackHttpServer server;
  QNetworkAccessManager network;
  ManualClock clock;
  QStringList log;
  debuglog::Sink previousSink;
  int timeoutMs = 15000;
};

}  // namespace

TEST(TileZoom, IsTheCameraZoomRoundedHalfAwayFromZeroAndCapped) {
  struct Case {
    double camera;
    std::optional<int> tile;
  };
  for (const Case& c : {Case{0.0, 0}, Case{0.49, 0}, Case{0.5, 1}, Case{1.5, 2}, Case{2.5, 3},
                        Case{7.37, 7}, Case{18.5, 19}, Case{19.4, 19}, Case{23.0, 19},
                        Case{-0.4, 0}, Case{-0.5, std::nullopt}, Case{-3.0, std::nullopt}}) {
    EXPECT_EQ(TileLayer::tileZoomFor(c.camera), c.tile) << c.camera;
  }
}

TEST_F(TileLayerTest, RequestsEachVisibleTileOnceWithTheUserAgentAndFadesItIn) {
  auto view = makeView("ok");
  ASSERT_TRUE(waitForTile(*view, {0, 0, 0}));
  ASSERT_EQ(server.requests().size(), 1);
  const auto& request = server.requests().front();
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.path, "/ok/0/0/0.png");
  EXPECT_EQ(request.headers.value("user-agent"), "ZorvikMapView/1.0 (com.example.zorvik5)");

  EXPECT_EQ(centrePixel(*view), MapView::kDefaultBackground);  // fully transparent at first
  clock.advance(50);
  const QColor half = QColor::fromRgb(centrePixel(*view));
  EXPECT_NEAR(half.red(), (0x40 + 0xE0) / 2, 3);
  EXPECT_NEAR(half.blue(), (0xC0 + 0xE0) / 2, 3);
  clock.advance(50);
  EXPECT_EQ(centrePixel(*view), kTileColour);

  clock.advance(10000);
  view->grab();
  QTest::qWait(20);
  EXPECT_EQ(server.requests().size(), 1);
  EXPECT_TRUE(log.isEmpty());
}

TEST_F(TileLayerTest, AskedForTheTilesCoveringTheView) {
  struct Case {
    const char* name;
    QSize size;
    Camera camera;
    QSet<QByteArray> paths;
  };
  // The middle of one level-19 tile, a 16-pixel-wide view at level 19.
  const GeoPoint deep = mercatorUnproject({117819.5 * 256, 226599.5 * 256}, 19);
  const QByteArray deepPath = "/ok/19/117819/226599.png";
  for (const Case& c : {
           Case{"zoom 1, four quarters", {512, 512}, {{0, 0}, 1.0, 0}, {"/ok/1/0/0.png", "/ok/1/1/0.png", "/ok/1/0/1.png", "/ok/1/1/1.png"}},
           Case{"zoom 1.4 rounds down", {100, 100}, {{40, -90}, 1.4, 0}, {"/ok/1/0/0.png"}},
           Case{"over-zoom uses level 19", {64, 64}, {deep, 21.0, 0}, {deepPath}},
           Case{"columns wrap around the world", {512, 256}, {{0, 180}, 0.0, 0}, {"/ok/0/0/0.png"}},
       }) {
    SCOPED_TRACE(c.name);
    const qsizetype before = server.requests().size();
    auto view = makeView("ok", c.size, c.camera);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->tileLayer()->loader().pendingCount() == 0; }, 5000));
    QSet<QByteArray> paths;
    for (qsizetype i = before; i < server.requests().size(); ++i) paths.insert(server.requests()[i].path);
    EXPECT_EQ(paths, c.paths);
  }
}

TEST_F(TileLayerTest, OverZoomMagnifiesTheDeepestTiles) {
  auto view = makeView("ok", {64, 64}, {{23.7, -99.1}, 21.0, 0});
  const auto& visible = view->tileLayer()->visibleTiles();
  ASSERT_FALSE(visible.empty());
  EXPECT_EQ(visible.front().z, 19);
  ASSERT_TRUE(waitForTile(*view, visible.front()));
  clock.advance(200);
  EXPECT_EQ(centrePixel(*view), kTileColour);
}

TEST_F(TileLayerTest, RetriesA503AfterHalfASecond) {
  auto view = makeView("503once");
  ASSERT_TRUE(QTest::qWaitFor([&] { return clock.pendingDelays() == std::vector<int>{500}; }, 5000));
  clock.advance(499);
  QTest::qWait(50);
  EXPECT_EQ(server.requests().size(), 1);
  clock.advance(1);
  ASSERT_TRUE(waitForTile(*view, {0, 0, 0}));
  EXPECT_EQ(server.requests().size(), 2);
  EXPECT_TRUE(log.isEmpty());
}

TEST_F(TileLayerTest, GivesUpAfterThreeRetriesOf503WithGrowingWaits) {
  auto view = makeView("503x4");
  std::vector<int> waits;
  for (int attempt = 1; attempt <= 3; ++attempt) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return !clock.pendingDelays().empty(); }, 5000));
    const std::vector<int> pending = clock.pendingDelays();
    waits.push_back(pending.front());
    clock.advance(pending.front());
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == attempt + 1; }, 5000));
  }
  EXPECT_EQ(waits, (std::vector<int>{500, 750, 1125}));
  ASSERT_TRUE(waitForLog(1));
  EXPECT_TRUE(log.front().contains("Service Unavailable")) << log.front().toStdString();
  clock.advance(10000);
  view->grab();
  QTest::qWait(50);
  EXPECT_EQ(server.requests().size(), 4);
  EXPECT_EQ(log.size(), 1);
  EXPECT_EQ(centrePixel(*view), MapView::kDefaultBackground);
}

TEST_F(TileLayerTest, FinalFailuresAreLoggedOnceAndNotRetried) {
  struct Case {
    const char* kind;
    int requests;       // seen by the server
    const char* error;  // part of the logged line
  };
  for (const Case& c : {Case{"404", 1, "Not Found"}, Case{"notimage", 1, "not an image"},
                        Case{"redirect6", 6, "redirect"}, Case{"huge", 1, "larger than"},
                        Case{"hugestream", 1, "larger than"}}) {
    SCOPED_TRACE(c.kind);
    log.clear();
    const qsizetype before = server.requests().size();
    auto view = makeView(c.kind);
    ASSERT_TRUE(waitForLog(1));
    EXPECT_TRUE(log.front().contains(c.error, Qt::CaseInsensitive)) << log.front().toStdString();
    EXPECT_TRUE(log.front().contains("0/0/0"));
    clock.advance(5000);
    view->grab();
    QTest::qWait(50);
    EXPECT_EQ(server.requests().size() - before, c.requests);
    EXPECT_EQ(log.size(), 1);
    EXPECT_FALSE(view->tileLayer()->loader().isPending({0, 0, 0}));
    EXPECT_EQ(centrePixel(*view), MapView::kDefaultBackground);
  }
}

TEST_F(TileLayerTest, FollowsFiveRedirects) {
  auto view = makeView("redirect5");
  ASSERT_TRUE(waitForTile(*view, {0, 0, 0}));
  EXPECT_EQ(server.requests().size(), 6);
  EXPECT_EQ(server.requests().back().path, "/redirect0/0/0/0.png");
  EXPECT_TRUE(log.isEmpty());
}

TEST_F(TileLayerTest, AFailedTileIsAskedForAgainOnlyAfterLeavingTheView) {
  auto view = makeView("404", {256, 256}, {{0, 0}, 2.0, 0});
  ASSERT_TRUE(waitForLog(4));
  const qsizetype first = server.requests().size();
  view->grab();
  QTest::qWait(50);
  EXPECT_EQ(server.requests().size(), first);

  view->setCamera({{0, 90}, 2.0, 0});  // shows other tiles
  view->grab();
  view->setCamera({{0, 0}, 2.0, 0});
  view->grab();
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.countFor("/404/2/1/1.png") == 2; }, 5000));
}

TEST_F(TileLayerTest, CancelsRequestsOfTilesThatLeftTheView) {
  auto view = makeView("slow");
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 1; }, 5000));
  view->resize(256, 256);
  view->setCamera({{0, 0}, 3.0, 0});  // tile 0/0/0 is no longer wanted
  view->grab();
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.abandoned() >= 1; }, 5000));
  EXPECT_FALSE(view->tileLayer()->loader().isPending({0, 0, 0}));
  EXPECT_TRUE(log.isEmpty());
}

TEST_F(TileLayerTest, AStalledTransferFailsAfterTheTimeout) {
  timeoutMs = 200;
  auto view = makeView("slow");
  ASSERT_TRUE(waitForLog(1));
  EXPECT_TRUE(log.front().contains("timed out")) << log.front().toStdString();
  EXPECT_EQ(server.requests().size(), 1);
}

TEST(TileCache, DropsTheLeastRecentlyUsedTileBeyondItsBudget) {
  QImage tile(256, 256, QImage::Format_RGB32);  // 256 KiB
  TileCache cache(600 * 1024);
  cache.insert({1, 0, 0}, tile);
  cache.insert({1, 1, 0}, tile);
  EXPECT_FALSE(cache.find({1, 0, 0}).isNull());  // now the most recent
  cache.insert({1, 0, 1}, tile);
  EXPECT_EQ(cache.count(), 2);
  EXPECT_TRUE(cache.contains({1, 0, 0}));
  EXPECT_FALSE(cache.contains({1, 1, 0}));
}

TEST(TileNetwork, KeepsADiskCacheInTheUsersCacheFolder) {
  QStandardPaths::setTestModeEnabled(true);
  const auto network = makeTileNetwork();
  auto* cache = qobject_cast<QNetworkDiskCache*>(network->cache());
  ASSERT_NE(cache, nullptr);
  EXPECT_TRUE(cache->cacheDirectory().startsWith(
      QStandardPaths::writableLocation(QStandardPaths::CacheLocation)));
  QStandardPaths::setTestModeEnabled(false);
}
