/*
 * Drives map views against a loopback HTTP server and a hand-moved clock, then checks the requests
 * seen, the lines logged and the pixels drawn. Two kinds of time run side by side: answers travel
 * in real time while QTest::qWaitFor pumps the event loop, but retries, deadlines and fades fall
 * due when a test advances the clock. A typical test sets the server up, makes a view whose first
 * grab() starts the requests, waits for a condition, moves the clock and looks again. The
 * fixture's server, clock and log are shared by the views of a test, so loops over cases count
 * requests from a baseline and clear the log where its size matters. Plain tests cover zoom
 * rounding, eviction from the memory cache and the disk cache's folder.
 */
#include "support/ManualClock.h"
#include "geo/Mercator.h"
#include "map/MapView.h"
#include "map/TileNetwork.h"
#include "platform/DebugLog.h"
#include "support/LoopbackHttpServer.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QNetworkDiskCache>
#include <QNetworkProxy>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <cmath>
#include <functional>
#include <memory>

namespace {

constexpr QRgb kTileColour = 0xFF4080C0;

class TileLayerTest : public ::testing::Test {
 protected:
  // Without NoProxy, a proxy configured on the machine could come between the client and the
  // loopback server. The sink captures `this`, so TearDown has to put the previous one back before
  // the fixture is destroyed.
  void SetUp() override {
    network.setProxy(QNetworkProxy::NoProxy);
    previousSink = debuglog::setSink([this](const QString& line) { log.append(line); });
  }
  void TearDown() override { debuglog::setSink(previousSink); }

  // A view whose one visible tile at zoom 0 is /<kind>/0/0/0.png.
  std::unique_ptr<MapView> makeView(const QString& kind, QSize size = {256, 256},
                                    Camera camera = {}, QNetworkAccessManager* through = nullptr) {
    TileSource source;
    source.urlTemplate = server.baseUrl() + "/" + kind + "/{z}/{x}/{y}.png";
    // Read here once, so a test that wants another deadline must set timeoutMs before it calls
    // makeView.
    source.transferTimeoutMs = timeoutMs;
    // The view gets plain pointers to the network and the clock. As fixture members they outlive a
    // view held in a test body; a network passed as `through` must be kept alive by the caller.
    auto view = std::make_unique<MapView>(source, through ? through : &network, &clock);
    view->resize(size);
    view->setCamera(camera);
    // The widget is never shown, so grab() is what paints it. Tests count on the requests for the
    // visible tiles following from this paint, which is also why they call grab() again after
    // moving the camera.
    view->grab();
    return view;
  }

  // Grabbing repaints, so the pixel reflects the clock as it stands now. The middle is taken from
  // the image rather than the widget because a grab has device pixels, which can outnumber the
  // widget's own.
  QRgb centrePixel(MapView& view) {
    const QImage image = view.grab().toImage();
    return image.pixel(image.width() / 2, image.height() / 2);
  }

  // Waits in real time for the tile to reach the memory cache and leaves the clock alone, so a
  // tile that needs a retry first must have that retry brought about with advanceUntilSent.
  bool waitForTile(MapView& view, const TileId& id) {
    return QTest::qWaitFor([&] { return view.tileLayer()->cache().contains(id); }, 5000);
  }

  // The network the app uses, its disk cache in the user's cache folder.
  static std::unique_ptr<QNetworkAccessManager> appNetwork() {
    // The cache folder follows from the environment when the network is made, so a test sets
    // XDG_CACHE_HOME before calling this.
    auto made = makeTileNetwork();
    made->setProxy(QNetworkProxy::NoProxy);
    return made;
  }

  // Moves the clock on in steps of `stepMs` until the view's loader puts a request on the wire;
  // the clock's time then, or -1 if that did not happen within `limitMs`.
  qint64 advanceUntilSent(MapView& view, qint64 limitMs, int stepMs = 5) {
    // Nothing may be in flight at the start, or the first step already counts as a send. The time
    // returned is the end of a step, so it can be late by almost stepMs: a request due at 503 ms
    // is reported at 505 with steps of 5. Upper bounds in the tests allow for that.
    const TileLoader& loader = view.tileLayer()->loader();
    const qint64 end = clock.nowMs() + limitMs;
    while (clock.nowMs() < end) {
      clock.advance(stepMs, stepMs);
      QCoreApplication::processEvents();  // what the clock's callbacks queued
      if (loader.inFlight() > 0) return clock.nowMs();
    }
    return -1;
  }

  // Until every answer on its way has been taken in.
  static bool waitIdle(MapView& view) {
    // Zero in flight also holds before anything was sent, so callers first wait until the server
    // has seen the request. A tile waiting for its retry does not count as in flight.
    return QTest::qWaitFor([&] { return view.tileLayer()->loader().inFlight() == 0; }, 20000);
  }

  // Passes with more lines than asked for; tests that need an exact number check log.size()
  // afterwards.
  bool waitForLog(int lines) {
    return QTest::qWaitFor([&] { return log.size() >= lines; }, 5000);
  }

  LoopbackHttpServer server;
  QNetworkAccessManager network;
  ManualClock clock;
  QStringList log;
  debuglog::Sink previousSink;
  // Counted on the manual clock, so real waiting never uses it up.
  int timeoutMs = 15000;
};

}  // namespace

TEST(TileZoom, IsTheCameraZoomRoundedHalfAwayFromZeroAndCapped) {
  struct Case {
    double camera;
    // Empty when the camera is too far out for any tile level.
    std::optional<int> tile;
  };
  // 0.5 and 2.5 going to 1 and 3 rule out rounding halves to even, which would give 0 and 2. Below
  // zero, -0.4 still rounds to level 0, while -0.5 rounds away to -1, where there are no tiles.
  // From 19.4 up to 23 the answer stays at 19.
  for (const Case& c : {Case{0.0, 0}, Case{0.49, 0}, Case{0.5, 1}, Case{1.5, 2}, Case{2.5, 3},
                        Case{7.37, 7}, Case{18.5, 19}, Case{19.4, 19}, Case{23.0, 19},
                        Case{-0.4, 0}, Case{-0.5, std::nullopt}, Case{-3.0, std::nullopt}}) {
    EXPECT_EQ(TileLayer::tileZoomFor(c.camera), c.tile) << c.camera;
  }
}

TEST_F(TileLayerTest, RequestsEachVisibleTileOnceWithTheUserAgentAndFadesItIn) {
  auto view = makeView("ok");
  ASSERT_TRUE(waitForTile(*view, {0, 0, 0}));
  // One tile covers the 256-pixel view at zoom 0, so a second request could only be a duplicate.
  ASSERT_EQ(server.requests().size(), 1);
  const auto& request = server.requests().front();
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.path, "/ok/0/0/0.png");
  EXPECT_EQ(request.headers.value("user-agent"), "ZorvikMapView/" ZORVIK_VERSION " (com.example.zorvik5)");

  EXPECT_EQ(centrePixel(*view), MapView::kDefaultBackground);  // fully transparent at first
  clock.advance(50);
  const QColor half = QColor::fromRgb(centrePixel(*view));
  // Halfway through the 100 ms fade the pixel is the mean of tile and background: red (64 + 224) /
  // 2 = 144, blue (192 + 224) / 2 = 208. The 3 leaves room for rounding while blending.
  EXPECT_NEAR(half.red(), (0x40 + 0xE0) / 2, 3);
  EXPECT_NEAR(half.blue(), (0xC0 + 0xE0) / 2, 3);
  clock.advance(50);
  EXPECT_EQ(centrePixel(*view), kTileColour);

  // Long after the fade, a further paint must find the tile in memory. The 20 ms of real time give
  // an unwanted request the chance to reach the server before the count.
  clock.advance(10000);
  view->grab();
  QTest::qWait(20);
  EXPECT_EQ(server.requests().size(), 1);
  EXPECT_TRUE(log.isEmpty());
}

TEST_F(TileLayerTest, AskedForTheTilesCoveringTheView) {
  // At zoom 1.4 the 100-pixel view spans about 76 pixels of level 1, around x 128 and y 194, and
  // so stays inside the 256-pixel tile 0/0. Centred on longitude 180 at zoom 0, the 512-pixel view
  // runs past the edge of the 256-pixel world, and the columns on both sides must be asked for as
  // column 0.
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
    // The server keeps its requests from case to case, so those from this index on belong to the
    // current view.
    const qsizetype before = server.requests().size();
    auto view = makeView("ok", c.size, c.camera);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->tileLayer()->loader().pendingCount() == 0; }, 5000));
    // A set checks which tiles are asked for, not how often; the test before this one checks that
    // there are no duplicates.
    QSet<QByteArray> paths;
    for (qsizetype i = before; i < server.requests().size(); ++i) paths.insert(server.requests()[i].path);
    EXPECT_EQ(paths, c.paths);
  }
}

// Two levels beyond the deepest, a tile of 256 pixels is drawn four times as large, 1024 pixels
// across, far wider than this view. The deepest level has to be magnified, since no level 21 is
// requested.
TEST_F(TileLayerTest, OverZoomMagnifiesTheDeepestTiles) {
  auto view = makeView("ok", {64, 64}, {{23.7, -99.1}, 21.0, 0});
  const auto& visible = view->tileLayer()->visibleTiles();
  ASSERT_FALSE(visible.empty());
  EXPECT_EQ(visible.front().z, 19);
  ASSERT_TRUE(waitForTile(*view, visible.front()));
  clock.advance(200);
  EXPECT_EQ(centrePixel(*view), kTileColour);
}

TEST_F(TileLayerTest, RetriesA503AfterHalfASecondOrAQuarterMore) {
  auto view = makeView("503once");
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 1; }, 20000));
  // The server having seen the request is not enough: the client must have taken in the 503 before
  // the clock moves, or the wait would be measured from too early. The clock stands still
  // meanwhile, so `answered` is exactly when the refusal came in.
  ASSERT_TRUE(waitIdle(*view));
  const qint64 answered = clock.nowMs();
  const qint64 retried = advanceUntilSent(*view, 1000);
  ASSERT_GE(retried, 0);
  EXPECT_GE(retried - answered, 500);
  // 500 ms and up to a quarter more make 625; the 5 is the step by which advanceUntilSent moves
  // the clock.
  EXPECT_LE(retried - answered, 625 + 5);
  ASSERT_TRUE(waitForTile(*view, {0, 0, 0}));
  EXPECT_EQ(server.requests().size(), 2);
  // A failure that a retry makes good leaves no line in the log.
  EXPECT_TRUE(log.isEmpty());
}

TEST_F(TileLayerTest, GivesUpAfterThreeRetriesOf503WaitingAtLeastItsOwnWaitsAndTheHostsBackOff) {
  auto view = makeView("503x4");
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 1; }, 20000));
  ASSERT_TRUE(waitIdle(*view));
  // Each wait is measured from the refusal before it, so this moves on at the end of every round,
  // once the next 503 has been taken in.
  qint64 previous = clock.nowMs();
  for (int retry = 0; retry < 3; ++retry) {
    SCOPED_TRACE(retry);
    const qint64 at = advanceUntilSent(*view, 5000);
    ASSERT_GE(at, 0);
    // The tile's own wait or the host's doubling back-off, whichever is longer, and up to a
    // quarter more.
    const int least = std::max(TileLoader::kRetryDelaysMs[size_t(retry)], TileLoader::kFirstBackOffMs << retry);
    // Shifting doubles the host's back-off: once its first value for retry 0, twice for retry 1,
    // four times for retry 2. The 10 in the upper bound covers the 5 ms steps of the clock.
    EXPECT_GE(at - previous, least);
    EXPECT_LE(at - previous, least + least / 4 + 10);
    ASSERT_TRUE(waitIdle(*view));
    previous = clock.nowMs();
  }
  ASSERT_TRUE(waitForLog(1));
  EXPECT_TRUE(log.front().contains("Service Unavailable")) << log.front().toStdString();
  // Well past any further wait, there must still be four requests, the first and its three
  // retries, and the one line logged when the last of them failed.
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
  // Five redirects are followed, so a chain of six costs six requests: the first one and five
  // more, whose last answer is a redirect too many. The other kinds fail on their first answer.
  for (const Case& c : {Case{"404", 1, "Not Found"}, Case{"notimage", 1, "not an image"},
                        Case{"redirect6", 6, "redirect"}, Case{"huge", 1, "larger than"},
                        Case{"hugestream", 1, "larger than"}}) {
    SCOPED_TRACE(c.kind);
    log.clear();
    // Server and log are shared by the cases: the log is emptied, and requests are counted from
    // here.
    const qsizetype before = server.requests().size();
    auto view = makeView(c.kind);
    ASSERT_TRUE(waitForLog(1));
    EXPECT_TRUE(log.front().contains(c.error, Qt::CaseInsensitive)) << log.front().toStdString();
    EXPECT_TRUE(log.front().contains("0/0/0"));
    // Takes the clock past the retry delays and paints again, so that both a delayed retry and a
    // renewed request from the view would show up in the counts below.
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
  // The first request and one for each redirect. The number in the path counts down, and
  // /redirect0 answers with the tile itself.
  EXPECT_EQ(server.requests().size(), 6);
  EXPECT_EQ(server.requests().back().path, "/redirect0/0/0/0.png");
  EXPECT_TRUE(log.isEmpty());
}

TEST_F(TileLayerTest, AFailedTileIsAskedForAgainOnlyAfterLeavingTheView) {
  auto view = makeView("404", {256, 256}, {{0, 0}, 2.0, 0});
  // The view is centred on a corner where four tiles meet, columns 1 and 2 by rows 1 and 2 of
  // level 2, and each logs its own failure.
  ASSERT_TRUE(waitForLog(4));
  const qsizetype first = server.requests().size();
  view->grab();
  QTest::qWait(50);
  EXPECT_EQ(server.requests().size(), first);

  // Ninety degrees are 256 pixels at zoom 2, so columns 2 and 3 are shown now. Column 2 never
  // leaves the view, which is why the check below is on a tile of column 1.
  view->setCamera({{0, 90}, 2.0, 0});  // shows other tiles
  // Both cameras are painted, so there really is a frame without 2/1/1 before it comes back into
  // view.
  view->grab();
  view->setCamera({{0, 0}, 2.0, 0});
  view->grab();
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.countFor("/404/2/1/1.png") == 2; }, 5000));
}

TEST_F(TileLayerTest, ARequestOnTheWireForATileThatLeftTheViewFinishesIntoTheCache) {
  server.setHolding(true);
  auto view = makeView("ok");
  // Once the server holds the request it is known to be on the wire; moving the camera sooner
  // might catch it still in the queue, which is the next test's subject.
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.heldCount() == 1; }, 5000));
  view->setCamera({{0, 0}, 3.0, 0});  // tile 0/0/0 is no longer wanted
  view->grab();
  // Being pending means being wanted: the request is still on the wire, yet the loader no longer
  // reports the tile. That the connection was kept open shows in abandoned() staying at 0.
  EXPECT_FALSE(view->tileLayer()->loader().isPending({0, 0, 0}));
  server.releaseHeld();
  ASSERT_TRUE(waitForTile(*view, {0, 0, 0}));
  EXPECT_EQ(server.abandoned(), 0);
  EXPECT_TRUE(log.isEmpty());
}

TEST_F(TileLayerTest, QueuedTilesThatLeftTheViewAreNeverSent) {
  server.setHolding(true);
  auto view = makeView("ok", {1024, 1024}, {{0, 0}, 2.0, 0});  // 16 tiles
  // Holding the answers keeps every slot taken, so the rest of the 16 tiles are certain to be
  // queued when the view changes.
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.heldCount() == TileSource{}.maxRequestsInFlight; }, 5000));
  view->resize(256, 256);
  view->setCamera({{0, 0}, 0.0, 0});
  view->grab();
  clock.advance(TileLayer::kSettleMs);  // two levels in a frame count as a fast zoom
  // With holding still on, the answer for 0/0/0 would be kept back too and the wait below would
  // fail.
  server.setHolding(false);
  server.releaseHeld();
  ASSERT_TRUE(waitForTile(*view, {0, 0, 0}));
  QTest::qWait(50);
  // The requests already on the wire and the one for 0/0/0; a queued tile of level 2 slipping
  // through would raise the count.
  EXPECT_EQ(server.requests().size(), TileSource{}.maxRequestsInFlight + 1);
}

TEST_F(TileLayerTest, AStalledTransferFailsAfterTheTimeoutCountedFromWhenItWasSent) {
  // Eight tiles, four on the wire at once: the last four leave when the first ones time out.
  timeoutMs = 2000;
  // 768 by 512 pixels around the middle of the 1024-pixel world touch columns 0 to 3 and rows 1
  // and 2, which makes the eight tiles.
  auto view = makeView("slow", {768, 512}, {{0, 0}, 2.0, 0});
  const int cap = TileSource{}.maxRequestsInFlight;
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == cap; }, 5000));
  QTest::qWait(20);
  // One millisecond short of the deadline nothing may have failed yet; the next one times out the
  // whole first group.
  clock.advance(timeoutMs - 1);
  QTest::qWait(20);
  EXPECT_TRUE(log.isEmpty());
  clock.advance(1);
  ASSERT_TRUE(waitForLog(cap));
  EXPECT_TRUE(log.front().contains("timed out")) << log.front().toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 2 * cap; }, 5000));
  QTest::qWait(20);
  // The second group left at 2000 ms on the clock, so it is due at 4000. Had its deadline run from
  // when it was queued, it would have failed together with the first group.
  clock.advance(timeoutMs - 1);
  QTest::qWait(20);
  EXPECT_EQ(log.size(), cap);
  clock.advance(1);
  ASSERT_TRUE(waitForLog(2 * cap));
}

TEST_F(TileLayerTest, ABusyHostGetsNothingUntilItsRetryAfterOrADoublingWait) {
  struct Case {
    const char* name;
    QByteArray retryAfter;  // empty: none
    qint64 least;
    qint64 most;
  };
  // Each window is the wait and 30 ms, mainly for the 10 ms steps below. A Retry-After of 120 s is
  // cut to 60 s, and one that cannot be read counts as absent, giving 500 ms. The date comes from
  // the wall clock in whole seconds, so its window is wide.
  for (const Case& c : {Case{"seconds", "2", 2000, 2030}, Case{"capped", "120", 60000, 60030},
                        Case{"an HTTP date", "in 3 s", 1000, 3030}, Case{"none", {}, 500, 530},
                        Case{"unreadable", "soon", 500, 530}}) {
    SCOPED_TRACE(c.name);
    server.setHandler([&](const LoopbackHttpServer::Request& request) {
      // countFor includes the request being answered, so the first one for a path is refused and
      // the second gets the tile.
      if (server.countFor(request.path) > 1) return LoopbackHttpServer::ok(LoopbackHttpServer::png());
      // A date has whole seconds: 2 to 3 s from when it is sent.
      const QByteArray retryAfter = c.retryAfter == "in 3 s"
          ? QDateTime::currentDateTimeUtc().addSecs(3).toString(Qt::RFC2822Date).toLatin1()
          : c.retryAfter;
      LoopbackHttpServer::Response busy = LoopbackHttpServer::status(429);
      if (!retryAfter.isEmpty()) busy.headers.append({"Retry-After", retryAfter});
      return busy;
    });
    const qsizetype before = server.requests().size();
    // A path of its own for each case, so that countFor starts from nothing again.
    auto view = makeView(QStringLiteral("busy%1").arg(before));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == before + 1; }, 20000));
    ASSERT_TRUE(waitIdle(*view));
    const qint64 refused = clock.nowMs();
    // Stops 20 ms short of the earliest moment allowed: nothing may be on the wire here, however
    // the wait was given.
    clock.advance(c.least - 20);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->tileLayer()->loader().inFlight(), 0);
    // Not retried as such: asked for again by the view once the wait is over.
    const qint64 asked = advanceUntilSent(*view, c.most - c.least + 1000, 10);
    ASSERT_GE(asked, 0);
    EXPECT_GE(asked - refused, c.least);
    EXPECT_LE(asked - refused, c.most);
    ASSERT_TRUE(waitForTile(*view, {0, 0, 0}));
    clock.advance(TileLayer::kFadeMs);
    EXPECT_EQ(centrePixel(*view), kTileColour);
  }
}

TEST_F(TileLayerTest, RetriesOfDifferentTilesAreSpread) {
  auto view = makeView("503once", {512, 512}, {{0, 0}, 1.0, 0});  // as many tiles as the cap
  const int cap = TileSource{}.maxRequestsInFlight;
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == cap; }, 20000));
  ASSERT_TRUE(waitIdle(*view));
  // Equal times fall together in a set, so more than one entry means that the retries did not all
  // leave at the same moment.
  QSet<qint64> times;
  while (server.requests().size() < 2 * cap) {
    // Steps of 1 ms, as coarser ones would report retries a few milliseconds apart as sent
    // together.
    const qint64 at = advanceUntilSent(*view, 2000, 1);
    ASSERT_GE(at, 0);
    times.insert(at);
    ASSERT_TRUE(waitIdle(*view));
  }
  EXPECT_GT(times.size(), 1);
}


// Two tiles take 512 KiB of the 600; a third would make 768, so one has to go. Looking up 1/0/0
// makes 1/1/0 the older of the two, although it was inserted later.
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

TEST(TileNetwork, KeepsABoundedDiskCacheInTheUsersCacheFolder) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  // HOME points to a temporary folder, so the fallback checked at the end is predictable and is
  // not the folder of whoever runs the test.
  ScopedEnv homeVariable("HOME", home.path().toUtf8());
  {
    ScopedEnv cacheHome("XDG_CACHE_HOME", home.filePath("cache").toUtf8());
    const auto network = makeTileNetwork();
    // The cast gives null for any other kind of cache, or none, and the assertion stops the test
    // before it is used.
    auto* cache = qobject_cast<QNetworkDiskCache*>(network->cache());
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->cacheDirectory(), home.filePath("cache/zorvik5/tiles/"));
    EXPECT_EQ(cache->maximumCacheSize(), kTileDiskCacheBytes);
  }
  // With no XDG_CACHE_HOME the folder falls back to .cache under HOME. This path has no trailing
  // slash; the one above does because QNetworkDiskCache adds it to its directory.
  ScopedEnv unset("XDG_CACHE_HOME");
  EXPECT_EQ(tileCacheFolder(), home.filePath(".cache/zorvik5/tiles"));
}

namespace {

// A colour of its own for every tile, so a pixel tells which tile was drawn there.
QColor colourOf(const TileId& id) {
  // The sum becomes a hue: tile 3/1/2 gives 47 + 202 + 519 = 768, and 768 % 360 = 48. Neighbours
  // in a row lie 47 degrees apart and those in a column 101, so they cannot be confused. Columns
  // must be wrapped first, as a negative sum would give an invalid hue.
  return QColor::fromHsv((id.x * 47 + id.y * 101 + id.z * 173) % 360, 220, 200);
}

LoopbackHttpServer::Response colouredTile(const LoopbackHttpServer::Request& request) {
  const QList<QByteArray> parts = request.path.split('/');  // "", kind, z, x, "y.png"
  // For "/c/3/1/2.png" this is level 3, column 1, row 2. value() returns an empty part where the
  // path is too short, which toInt() turns into 0.
  const TileId id{parts.value(2).toInt(), parts.value(3).toInt(), parts.value(4).split('.').value(0).toInt()};
  return LoopbackHttpServer::ok(LoopbackHttpServer::png(colourOf(id)));
}

// The tile of `level` under a screen pixel's centre, and how far that centre is from the tile's
// edge in screen pixels.
std::pair<TileId, double> tileUnder(const MapTransform& transform, QPoint pixel, int level) {
  const GeoPoint geo = transform.screenToGeo(QPointF(pixel) + QPointF(0.5, 0.5));
  const WorldPoint world = mercatorProject(geo, level);
  const double size = TileLayer::kTileSize;
  // floor rather than truncation, so that a point just west of the world falls in column -1 and
  // not in column 0.
  const TileId id{level, int(std::floor(world.x / size)), int(std::floor(world.y / size))};
  const double fx = world.x / size - id.x;
  const double fy = world.y / size - id.y;
  // The distance to the nearest of the four edges as a share of the tile, scaled to the screen. A
  // level-3 tile at zoom 4 is drawn 512 pixels wide, so a quarter of the way in is 0.25 * 256 * 2
  // = 128 pixels.
  const double edge = std::min({fx, 1 - fx, fy, 1 - fy}) * size *
                      std::exp2(transform.camera().zoom - level);
  const int n = 1 << level;
  // Brings the column into 0 to n - 1, as tiles are requested. C++ keeps the sign in %, hence the
  // second step: at level 3, column -1 gives -1, then 7. Rows do not wrap.
  return {{level, ((id.x % n) + n) % n, id.y}, edge};
}

// Rows at the bottom where the attribution is drawn over the map.
constexpr int kAttributionRows = 24;

}  // namespace

TEST_F(TileLayerTest, AServerSlowerThanAThirdOfTheDeadlineStillFillsTheView) {
  // Far more tiles than the client sends to one host at once: most wait in its queue while the
  // first ones are answered.
  timeoutMs = 3000;
  // Two rounds of answers fit into the 3000 ms deadline and a third, at 3300, does not. The 24
  // tiles here need more rounds than that, so a deadline running while a tile is queued would make
  // the later ones fail.
  constexpr int kAnswerAfterMs = 1100;
  server.setHolding(true);
  auto view = makeView("ok", {1280, 800}, {{0, 0}, 3.0, 0});
  const std::vector<TileId> visible = view->tileLayer()->visibleTiles();
  ASSERT_GE(visible.size(), 18u);
  // Tiles in the cache and lines logged together, so a failed tile also counts as dealt with and
  // shows up in the log check below instead of stalling the loop.
  const auto done = [&] {
    return std::count_if(visible.begin(), visible.end(),
                         [&](const TileId& t) { return view->tileLayer()->cache().contains(t); }) +
           log.size();
  };
  qsizetype answered = 0;
  while (view->tileLayer()->loader().pendingCount() > 0) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.heldCount() > 0; }, 5000));
    clock.advance(kAnswerAfterMs);
    // Read before the release, since it tells how many answers the client must have taken in
    // before the clock may move again.
    answered += server.heldCount();
    server.releaseHeld();
    // Time moves on only once the client has taken in every answer sent.
    ASSERT_TRUE(QTest::qWaitFor([&] { return done() >= answered; }, 5000));
  }
  EXPECT_TRUE(log.isEmpty()) << log.join('\n').toStdString();
  EXPECT_EQ(server.requests().size(), qsizetype(visible.size()));
  clock.advance(TileLayer::kFadeMs);
  const QImage image = view->grab().toImage();
  // At zoom 3 the world is 2048 pixels wide and high, more than the view, so the background may
  // not show through anywhere.
  qsizetype bare = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) bare += image.pixel(x, y) == MapView::kDefaultBackground;
  }
  EXPECT_EQ(bare, 0);
}

TEST_F(TileLayerTest, AnAnswerThatFailedTheTileIsAskedForAgainAfterARestart) {
  struct Case {
    const char* name;
    LoopbackHttpServer::Response first;
  };
  for (const Case& c : {Case{"not an image", LoopbackHttpServer::ok("<html>not a tile</html>")},
                        Case{"gone", LoopbackHttpServer::status(410)}}) {
    SCOPED_TRACE(c.name);
    QTemporaryDir cacheHome;
    ASSERT_TRUE(cacheHome.isValid());
    ScopedEnv cacheVariable("XDG_CACHE_HOME", cacheHome.path().toUtf8());
    LoopbackHttpServer origin;
    // Even the failing first answer is marked as good for a day. Left in the disk cache, it would
    // be served again after the restart and the tile would fail without the server being asked.
    origin.setHandler([&](const LoopbackHttpServer::Request& request) {
      LoopbackHttpServer::Response answer =
          origin.countFor(request.path) == 1 ? c.first : LoopbackHttpServer::ok(LoopbackHttpServer::png());
      answer.headers.append(std::pair<QByteArray, QByteArray>("Cache-Control", "max-age=86400"));
      return answer;
    });
    log.clear();
    TileSource source;
    source.urlTemplate = origin.baseUrl() + "/{z}/{x}/{y}.png";
    const QUrl url = source.urlFor({0, 0, 0});
    {
      // The first run of the app: view and network are gone at the end of this block, and only the
      // folder on disk carries over to the second run.
      const auto network = appNetwork();
      MapView view(source, network.get(), &clock);
      view.resize(256, 256);
      view.grab();
      ASSERT_TRUE(waitForLog(1));
      EXPECT_FALSE(network->cache()->metaData(url).isValid());
    }
    const auto network = appNetwork();
    MapView view(source, network.get(), &clock);
    view.resize(256, 256);
    view.grab();
    ASSERT_TRUE(waitForTile(view, {0, 0, 0}));
    // The second request proves that the restarted client went back to the server. The log below
    // still holds the single line of the first run.
    EXPECT_EQ(origin.countFor("/0/0/0.png"), 2);
    clock.advance(TileLayer::kFadeMs);
    EXPECT_EQ(centrePixel(view), kTileColour);
    EXPECT_EQ(log.size(), 1);
  }
}

TEST_F(TileLayerTest, AnOfflineStartDrawsWhatTheDiskCacheHolds) {
  using Headers = QList<std::pair<QByteArray, QByteArray>>;
  struct Case {
    const char* name;
    Headers headers;
  };
  // Two of these answers, the expired one and the one marked no-cache, would normally be checked
  // with the server before use. With no server to ask, they must be drawn all the same.
  for (const Case& c : {Case{"still fresh", {{"Cache-Control", "max-age=86400"}}},
                        Case{"expired", {{"Expires", "Thu, 01 Jan 2015 00:00:00 GMT"}, {"Last-Modified", "Wed, 31 Dec 2014 00:00:00 GMT"}}},
                        Case{"to be checked each time", {{"Cache-Control", "no-cache"}}},
                        Case{"no word on caching", {}}}) {
    SCOPED_TRACE(c.name);
    QTemporaryDir cacheHome;
    ASSERT_TRUE(cacheHome.isValid());
    ScopedEnv cacheVariable("XDG_CACHE_HOME", cacheHome.path().toUtf8());
    LoopbackHttpServer origin;
    origin.setHandler([&](const LoopbackHttpServer::Request&) {
      LoopbackHttpServer::Response answer = LoopbackHttpServer::ok(LoopbackHttpServer::png());
      answer.headers.append(c.headers);
      return answer;
    });
    log.clear();
    TileSource source;
    source.urlTemplate = origin.baseUrl() + "/{z}/{x}/{y}.png";
    {
      const auto network = appNetwork();
      MapView view(source, network.get(), &clock);
      view.resize(512, 512);
      view.setCamera({{0, 0}, 1.0, 0});
      view.grab();
      // At zoom 1 the view shows the whole world, four tiles. Waiting for all of them makes sure
      // the disk cache has seen each one before this run ends.
      ASSERT_TRUE(QTest::qWaitFor([&] { return view.tileLayer()->cache().count() == 4; }, 5000));
    }
    // From here nothing answers at this address, and the new view starts with an empty memory
    // cache, so its tiles can come from the disk alone.
    origin.stop();
    const auto network = appNetwork();
    MapView view(source, network.get(), &clock);
    view.resize(512, 512);
    view.setCamera({{0, 0}, 1.0, 0});
    view.grab();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.tileLayer()->loader().pendingCount() == 0; }, 5000));
    EXPECT_TRUE(log.isEmpty()) << log.join('\n').toStdString();
    EXPECT_EQ(view.tileLayer()->cache().count(), 4);
    clock.advance(TileLayer::kFadeMs);
    EXPECT_EQ(centrePixel(view), kTileColour);
  }
}

TEST_F(TileLayerTest, AZoomChangeDrawsOtherLevelsWhereTilesWereUntilTheNewOnesArrive) {
  const auto wheelAt = [](QPoint at, int notches) {
    // Captures by value, because the returned function runs after wheelAt has returned. A notch of
    // a wheel is 120 units in Qt.
    return [at, notches](MapView& view) {
      QWheelEvent wheel(at, view.mapToGlobal(at), {}, {0, 120 * notches}, Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(&view, &wheel);
    };
  };
  const auto jumpTo = [](Camera to) { return [to](MapView& view) { view.setCamera(to); }; };
  const GeoPoint centre{23.7, -98.8};
  struct Case {
    const char* name;
    Camera from;
    std::function<void(MapView&)> change;
    int standInLevel;  // the level the previous view drew
  };
  // The two wheel cases start near a rounding boundary so that one notch, 0.6 of a level, crosses
  // it: 3.3 goes to 3.9 and from level 3 to 4, 3.7 goes to 3.1 and from level 4 to 3.
  for (const Case& c : {
           Case{"in by one level", {centre, 3.0, 0}, jumpTo({centre, 4.0, 0}), 3},
           Case{"in by three levels, turned", {centre, 3.0, 30}, jumpTo({centre, 6.0, 30}), 3},
           Case{"out by one level", {centre, 4.0, 0}, jumpTo({centre, 3.0, 0}), 4},
           Case{"out by three levels", {centre, 6.0, 0}, jumpTo({centre, 3.0, 0}), 6},
           Case{"wheel in about a point", {centre, 3.3, 0}, wheelAt({100, 80}, 1), 3},
           Case{"wheel out about a point", {centre, 3.7, 0}, wheelAt({400, 300}, -1), 4},
       }) {
    SCOPED_TRACE(c.name);
    // The case before left the server holding its answers, and this one needs its starting level
    // complete.
    server.setHolding(false);
    server.setHandler(colouredTile);
    auto view = makeView("c", {512, 384}, c.from);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->tileLayer()->loader().pendingCount() == 0; }, 5000));
    clock.advance(TileLayer::kFadeMs);
    const MapTransform before = view->mapTransform();
    const QImage shown = view->grab().toImage();

    server.setHolding(true);
    c.change(*view);
    const MapTransform after = view->mapTransform();
    // Makes sure that the change really led to another level; otherwise the tiles already there
    // would satisfy the checks.
    ASSERT_NE(TileLayer::tileZoomFor(after.camera().zoom), c.standInLevel);
    const QImage image = view->grab().toImage();
    ASSERT_GT(server.heldCount() + view->tileLayer()->loader().pendingCount(), 0);

    int bare = 0;
    int misplaced = 0;
    QString first;
    for (int y = 0; y < image.height() - kAttributionRows; ++y) {
      for (int x = 0; x < image.width(); ++x) {
        // Takes the pixel's centre to the ground with the new camera and back to the screen with
        // the old one, which tells where the same spot was drawn before.
        const QPointF was = before.geoToScreen(after.screenToGeo(QPointF(x + 0.5, y + 0.5)));
        const QPoint old(int(std::floor(was.x())), int(std::floor(was.y())));
        // Ground that was off screen or bare before the change has nothing to stand in for it, so
        // no claim is made about it.
        if (!shown.rect().contains(old) || shown.pixel(old) == MapView::kDefaultBackground) continue;
        const QRgb now = image.pixel(x, y);
        if (now == MapView::kDefaultBackground) {
          ++bare;
          if (first.isEmpty()) first = QStringLiteral("bare at %1,%2").arg(x).arg(y);
          continue;
        }
        const auto [tile, edge] = tileUnder(after, {x, y}, c.standInLevel);
        // Next to a tile's edge, scaling and turning can mix in the neighbour's colour, so those
        // pixels are checked for being bare but not for their colour.
        if (edge < 1.5) continue;
        if (now != colourOf(tile).rgb()) {
          ++misplaced;
          if (first.isEmpty()) first = QStringLiteral("wrong colour at %1,%2").arg(x).arg(y);
        }
      }
    }
    EXPECT_EQ(bare, 0) << first.toStdString();
    if (qEnvironmentVariableIsSet("DUMP")) { shown.save(QStringLiteral("/tmp/tiles_before_%1.png").arg(c.name)); image.save(QStringLiteral("/tmp/tiles_after_%1.png").arg(c.name)); }
    EXPECT_EQ(misplaced, 0) << first.toStdString();
    server.releaseHeld();
    view.reset();
  }
}

TEST_F(TileLayerTest, NewTilesFadeInOverWhatStoodInForThem) {
  server.setHandler(colouredTile);
  const GeoPoint centre{23.7, -98.8};
  auto view = makeView("c", {256, 256}, {centre, 3.0, 0});
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->tileLayer()->loader().pendingCount() == 0; }, 5000));
  clock.advance(TileLayer::kFadeMs);
  view->setCamera({centre, 4.0, 0});
  view->grab();
  // The tiles of both levels under the same pixel. The check on their edges keeps that pixel well
  // inside both, so its colour belongs to one tile per level.
  const auto [parent, parentEdge] = tileUnder(view->mapTransform(), {128, 128}, 3);
  const auto [child, childEdge] = tileUnder(view->mapTransform(), {128, 128}, 4);
  ASSERT_GT(std::min(parentEdge, childEdge), 2.0);
  clock.advance(TileLayer::kSettleMs);  // a jump by a level a frame after the last counts as fast
  ASSERT_TRUE(waitForTile(*view, child));

  const QColor under = colourOf(parent);
  const QColor over = colourOf(child);
  // The new tile has arrived but is still fully transparent, so the pixel must be exactly the
  // coarser tile's colour and not the background.
  EXPECT_EQ(centrePixel(*view), under.rgb());
  clock.advance(TileLayer::kFadeMs / 2);
  // Half the fade gives the mean of the two tiles. A fade over the bare background would mix in
  // its grey instead.
  const QColor half(centrePixel(*view));
  EXPECT_NEAR(half.red(), (under.red() + over.red()) / 2, 3);
  EXPECT_NEAR(half.green(), (under.green() + over.green()) / 2, 3);
  EXPECT_NEAR(half.blue(), (under.blue() + over.blue()) / 2, 3);
  clock.advance(TileLayer::kFadeMs / 2);
  EXPECT_EQ(centrePixel(*view), over.rgb());
}

TEST_F(TileLayerTest, WhileTheZoomMovesFastTheLevelsPassedAreNotAskedForAndTheLastGoesFirst) {
  server.setHandler(colouredTile);
  auto view = makeView("c", {512, 384}, {{23.7, -98.8}, 3.0, 0});
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->tileLayer()->loader().pendingCount() == 0; }, 5000));
  // Lets the first view's fades finish and puts a pause before the gesture, so that its speed is
  // judged by the notches alone.
  clock.advance(1000);
  const qsizetype before = server.requests().size();
  // Answers wait until the checks, so a fast machine finishing requests mid-gesture sends no more.
  server.setHolding(true);
  const QPoint centre(256, 192);
  // The zoom runs 3.6, 4.2, 4.8, 5.4, 6.0, which round to levels 4, 4, 5, 5 and 6: level 5 is
  // passed through and level 6 is where the gesture ends.
  for (int notch = 0; notch < 5; ++notch) {  // 0.6 of a level each, one every 50 ms: to 6
    QWheelEvent wheel(centre, view->mapToGlobal(centre), {}, {0, 120}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.get(), &wheel);
    view->grab();
    QTest::qWait(20);
    clock.advance(50);
  }
  ASSERT_EQ(TileLayer::tileZoomFor(view->camera().zoom), 6);
  QTest::qWait(100);
  // Counts from `before`, leaving out the starting view's requests, and the closing slash in the
  // prefix keeps the level a whole path part.
  const auto sentFor = [&](int level) {
    const QByteArray prefix = "/c/" + QByteArray::number(level) + "/";
    return std::count_if(server.requests().begin() + before, server.requests().end(),
                         [&](const auto& r) { return r.path.startsWith(prefix); });
  };
  // The first notch looks like a jump; its requests beyond those on the wire are dropped.
  EXPECT_LE(sentFor(4), TileSource{}.maxRequestsInFlight);
  // The clock has moved just 50 ms since the last notch, so even the level the zoom stopped at is
  // not asked for yet.
  EXPECT_EQ(sentFor(5), 0);
  EXPECT_EQ(sentFor(6), 0);
  const QImage waiting = view->grab().toImage();
  EXPECT_NE(waiting.pixel(centre), MapView::kDefaultBackground) << "coarser levels stand in meanwhile";
  server.setHolding(false);
  server.releaseHeld();
  // With the zoom at rest for this long, the visible tiles of level 6 are requested, each once,
  // while level 5 stays at none.
  clock.advance(TileLayer::kSettleMs);
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->tileLayer()->loader().pendingCount() == 0; }, 5000));
  EXPECT_EQ(sentFor(5), 0);
  EXPECT_EQ(sentFor(6), qsizetype(view->tileLayer()->visibleTiles().size()));
}
