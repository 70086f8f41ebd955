/*
 * Runs a MapView on the app's own tile network against nginx and checks what it requests, keeps
 * and draws when the server is busy, slow or lacks a tile. A test sets the backend's answers,
 * opens a view with start(), lets it finish with settle(), then compares the access log with the
 * tile cache and the painted pixels. Two times run side by side: requests take real time, while
 * the view's retries and fades follow a ManualClock that moves only when a test advances it. If
 * the server could not start, the tests are skipped.
 */
#include "NginxTileServer.h"

#include "map/MapView.h"
#include "map/TileNetwork.h"
#include "platform/DebugLog.h"
#include "support/ManualClock.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <QAbstractNetworkCache>
#include <QApplication>
#include <QNetworkProxy>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <cstdio>
#include <memory>

namespace {

// Rows at the bottom where the attribution is drawn over the map.
constexpr int kAttributionRows = 24;
const GeoPoint kTamaulipas{24.0, -98.7};

enum class Protocol { http2, http11 };

class TileServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!server.failure().isEmpty()) GTEST_SKIP() << server.failure().toStdString();
    ASSERT_TRUE(cacheHome.isValid());
    // Collects the debug log's lines, so that a test can clear the list before a phase and check
    // afterwards what that phase reported.
    previousSink = debuglog::setSink([this](const QString& line) { log.append(line); });
  }
  void TearDown() override {
    if (previousSink) debuglog::setSink(previousSink);
  }

  // The app's own network, its disk cache in a folder of this test; the view's tiles come through
  // nginx. Requests keep no deadline of their own: the clock is moved by the test.
  std::unique_ptr<MapView> start(Protocol protocol, QSize size, Camera camera) {
    // Replacing the network destroys the previous one, to which an earlier view still holds a
    // plain pointer, so that view must be gone before the next call. The cache folder outlives
    // both, which lets a second start find the first one's tiles.
    network = makeTileNetwork();
    network->setProxy(QNetworkProxy::NoProxy);
    TileSource source;
    source.urlTemplate = protocol == Protocol::http2 ? server.httpsTemplate() : server.httpTemplate();
    source.transferTimeoutMs = 3600 * 1000;
    auto view = std::make_unique<MapView>(source, network.get(), &clock);
    view->resize(size);
    view->setCamera(camera);
    // Painting is what makes the view ask for its tiles, so requests are already on their way when
    // this returns.
    view->grab();
    return view;
  }

  // Lets the view finish what it asked for, moving the clock along so retries and back-offs end.
  bool settle(MapView& view) {
    // Each poll moves the clock by 50 ms and paints, so that retries which have come due are sent.
    // Both counts must be zero, since a tile waiting for its retry is pending without being in
    // flight. After 60 s of real time it gives up and returns false.
    return QTest::qWaitFor([&] {
      clock.advance(50);
      view.grab();
      return view.tileLayer()->loader().pendingCount() == 0 && view.tileLayer()->loader().inFlight() == 0;
    }, 60000);
  }

  // Pixels of the map (not under the attribution) showing the background.
  static qsizetype bare(MapView& view) {
    // Only an exact match with the background counts, so a tile still fading in over it can hide a
    // gap; most callers first move the clock past the fade. In a view 512 pixels high, rows 0 to
    // 487 are checked.
    const QImage image = view.grab().toImage();
    qsizetype count = 0;
    for (int y = 0; y < image.height() - kAttributionRows; ++y) {
      for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == MapView::kDefaultBackground;
    }
    return count;
  }

  // The order of these members matters: trust takes the CA's path from server, and cacheVariable
  // takes its path from cacheHome, so each must come after the one it reads. Both variables are
  // set before start() makes a network.
  NginxTileServer server;
  QTemporaryDir cacheHome;
  ScopedEnv cacheVariable{"XDG_CACHE_HOME", cacheHome.path().toUtf8()};
  ScopedEnv trust{"SSL_CERT_FILE", server.caFile().toUtf8()};
  ManualClock clock;
  std::unique_ptr<QNetworkAccessManager> network;
  QStringList log;
  debuglog::Sink previousSink;
};

const char* nameOf(Protocol p) { return p == Protocol::http2 ? "HTTPS with HTTP/2" : "HTTP/1.1"; }

}  // namespace

TEST_F(TileServerTest, AStartAgainstABusyServerKeepsAndDrawsEveryCachedTile) {
  struct Case {
    Protocol protocol;
    const char* answer;
  };
  for (const Case& c : {Case{Protocol::http2, "status=503"}, Case{Protocol::http2, "status=429"},
                        Case{Protocol::http11, "status=503"}, Case{Protocol::http11, "status=429"}}) {
    SCOPED_TRACE(std::string(nameOf(c.protocol)) + " " + c.answer);
    // no-cache lets the tiles be stored but has them checked with the server before reuse, so the
    // second start has to meet the busy answer instead of drawing quietly from disk.
    ASSERT_TRUE(server.set("status=200&retry_after=&max_age=no-cache"));
    const Camera camera{{0, 0}, 2.0, 0};  // 4 tiles, each to be checked again on every start
    QList<QUrl> urls;
    {
      // This view lives in a block of its own, because the second start() below replaces the
      // network it uses.
      auto view = start(c.protocol, {512, 512}, camera);
      ASSERT_TRUE(settle(*view));
      ASSERT_EQ(view->tileLayer()->cache().count(), 4);
      for (const TileId& t : view->tileLayer()->visibleTiles()) urls.append(QUrl(TileSource{
          (c.protocol == Protocol::http2 ? server.httpsTemplate() : server.httpTemplate())}.urlFor(t)));
    }
    ASSERT_TRUE(server.set(c.answer));
    // The access log grows through the whole test, so its length now marks where the second
    // start's requests begin.
    const qsizetype before = server.log().size();
    log.clear();
    auto view = start(c.protocol, {512, 512}, camera);
    ASSERT_TRUE(settle(*view));
    const QList<NginxTileServer::Entry> entries = server.log().mid(before);
    const int status = QByteArray(c.answer).split('=').last().toInt();
    // A 503 is tried again as often as ever; a 429 is not.
    EXPECT_EQ(entries.size(), status == 503 ? 4 * (1 + qsizetype(TileLoader::kRetryDelaysMs.size())) : 4);
    for (const auto& e : entries) EXPECT_EQ(e.status, status);
    // Each request was refused, so these four tiles can only have come from the disk cache.
    EXPECT_EQ(view->tileLayer()->cache().count(), 4);
    clock.advance(TileLayer::kFadeMs);
    const qsizetype bareAfter = bare(*view);
    EXPECT_EQ(bareAfter, 0);
    // A refusal must not push the stored copy out: the URLs drawn by the first view are looked up
    // in the second network's cache.
    const auto kept = std::count_if(urls.begin(), urls.end(),
                                    [&](const QUrl& url) { return network->cache()->metaData(url).isValid(); });
    EXPECT_EQ(kept, 4);
    EXPECT_TRUE(log.isEmpty()) << log.join('\n').toStdString();
    std::printf("[ start against %s, %s ] %lld requests; %lld of 4 cached tiles still on disk, %lld drawn, "
                "%lld bare pixels\n",
                c.answer, nameOf(c.protocol), static_cast<long long>(entries.size()), static_cast<long long>(kept),
                static_cast<long long>(view->tileLayer()->cache().count()), static_cast<long long>(bareAfter));
  }
}

TEST_F(TileServerTest, NothingIsSentToAHostBeforeItsRetryAfterAndThenTheViewAsksAgain) {
  ASSERT_TRUE(server.set("status=429&retry_after=5"));
  auto view = start(Protocol::http2, {1024, 1024}, {{0, 0}, 3.0, 0});  // 16 tiles
  // The clock stands still during this wait, so the 5 s of Retry-After are counted from the
  // clock's present value.
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.log().size() >= 1 && view->tileLayer()->loader().inFlight() == 0; }, 20000));
  // Real time for requests already sent to reach the access log, so that they count as refused and
  // not as sent too early.
  QTest::qWait(200);
  const QList<NginxTileServer::Entry> refused = server.log();
  ASSERT_FALSE(refused.isEmpty());
  for (const auto& e : refused) EXPECT_EQ(e.status, 429);
  ASSERT_TRUE(server.set("status=200&retry_after="));
  // 49 steps of 100 ms bring the clock to 4.9 s, just short of the 5 s asked for. The single step
  // after the loop reaches 5.0 s, so the two sides of the limit are tested 100 ms apart.
  for (int step = 0; step < 49; ++step) {
    clock.advance(100);
    // At zoom 3 the world is 8 tiles wide, so 45 degrees is exactly one column.
    if (step == 10) view->setCamera({{0, 45}, 3.0, 0});  // a column of tiles more
    view->grab();
    QTest::qWait(10);
  }
  QTest::qWait(200);
  const qsizetype early = server.log().size() - refused.size();
  EXPECT_EQ(early, 0) << "sent before Retry-After";
  clock.advance(100);
  ASSERT_TRUE(settle(*view));
  const QList<NginxTileServer::Entry> after = server.log().mid(refused.size() + early);
  QSet<QByteArray> asked;
  for (const auto& e : after) {
    EXPECT_EQ(e.status, 200);
    asked.insert(e.path);
  }
  // The pan dropped one column of 4 and added another, so 16 tiles are in view again. The dropped
  // column, though refused earlier, must not be asked for. Paths are gathered in a set, so a
  // repeated request would not raise the count.
  EXPECT_EQ(asked.size(), 16);
  for (const TileId& t : view->tileLayer()->visibleTiles()) EXPECT_TRUE(view->tileLayer()->cache().contains(t));
  clock.advance(TileLayer::kFadeMs);
  EXPECT_EQ(bare(*view), 0);
  std::printf("[ Retry-After: 5 ] %lld refused with 429 at once; %lld requests in the next 4.9 s of the "
              "loader's clock (a pan at 1 s wanted 4 more tiles); %lld after, all 200\n",
              static_cast<long long>(refused.size()), static_cast<long long>(early),
              static_cast<long long>(after.size()));
}

TEST_F(TileServerTest, AFastZoomInAndOutKeepsToTheCapAndItsConnections) {
  for (const Protocol protocol : {Protocol::http11, Protocol::http2}) {
    SCOPED_TRACE(nameOf(protocol));
    ASSERT_TRUE(server.set("status=200&latency=0"));
    auto view = start(protocol, {1280, 800}, {kTamaulipas, 7.0, 0});
    ASSERT_TRUE(settle(*view));
    // Answers now take 200 ms while notches come every 150 ms, so requests are still open when the
    // zoom moves on and press against the cap.
    ASSERT_TRUE(server.set("latency=200"));
    const QList<NginxTileServer::Entry> before = server.log();
    QSet<qint64> known;
    for (const auto& e : before) known.insert(e.connection);

    // Half a level a notch, a notch every 150 ms: 7 to 12 and back in 3 s.
    const QPoint centre(640, 400);
    for (int notch = 0; notch < 20; ++notch) {
      QWheelEvent wheel(centre, view->mapToGlobal(centre), {}, {0, notch < 10 ? 100 : -100}, Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(view.get(), &wheel);
      view->grab();
      // The clock and real time advance by the same 150 ms, which keeps the view's timing in step
      // with the server's latency.
      clock.advance(150);
      QTest::qWait(150);
      // Notch 9 is the tenth: 7 + 10 * 0.5 = 12, the turning point.
      if (notch == 9) {
        EXPECT_NEAR(view->camera().zoom, 12.0, 1e-6);
      }
    }
    EXPECT_NEAR(view->camera().zoom, 7.0, 1e-6);
    ASSERT_TRUE(settle(*view));
    const QList<NginxTileServer::Entry> all = server.log();
    const QList<NginxTileServer::Entry> zoom = all.mid(before.size());
    QSet<qint64> opened;
    int cancelled = 0;
    for (const auto& e : zoom) {
      if (!known.contains(e.connection)) opened.insert(e.connection);
      // 499 is nginx's own status for a client that went away before its answer was sent.
      cancelled += e.status == 499;
      EXPECT_EQ(e.protocol, protocol == Protocol::http2 ? "HTTP/2.0" : "HTTP/1.1");
    }
    // start() leaves this field at its default, so a plain TileSource has the limit the view works
    // with.
    const int cap = TileSource{}.maxRequestsInFlight;
    EXPECT_LE(NginxTileServer::mostAtOnce(all), cap);
    // HTTP/1.1 can abandon a request only by closing its connection, and the next request then
    // needs a new one. HTTP/2 can reset a single stream and keep the connection, so cancelling is
    // allowed there.
    if (protocol == Protocol::http11) {
      EXPECT_LE(opened.size(), cap);
      EXPECT_EQ(cancelled, 0);
    }
    EXPECT_EQ(bare(*view), 0);
    EXPECT_TRUE(log.isEmpty()) << log.join('\n').toStdString();
    std::printf("[ fast zoom 7-12-7, %s ] %lld requests, at most %d at once, %lld connections opened, "
                "%d cancelled on the wire\n",
                nameOf(protocol), static_cast<long long>(zoom.size()), NginxTileServer::mostAtOnce(zoom),
                static_cast<long long>(opened.size()), cancelled);
  }
}

TEST_F(TileServerTest, AFailedTilesAreaShowsWhatStoodInForIt) {
  struct Case {
    const char* answer;
    int status;
  };
  for (const Case& c : {Case{"status=404", 404}, Case{"status=503&retry_after=0", 503}}) {
    SCOPED_TRACE(c.answer);
    ASSERT_TRUE(server.set("status=200&retry_after="));
    auto view = start(Protocol::http2, {512, 384}, {kTamaulipas, 3.0, 0});
    ASSERT_TRUE(settle(*view));
    clock.advance(TileLayer::kFadeMs);
    ASSERT_EQ(bare(*view), 0);
    ASSERT_TRUE(server.set(c.answer));
    const qsizetype before = server.log().size();
    log.clear();
    // One level further in, no tile has been loaded yet and each request fails, so only the zoom 3
    // tiles drawn before can cover the view.
    view->setCamera({kTamaulipas, 4.0, 0});
    ASSERT_TRUE(settle(*view));
    const QList<NginxTileServer::Entry> failed = server.log().mid(before);
    ASSERT_FALSE(failed.isEmpty());
    for (const auto& e : failed) EXPECT_EQ(e.status, c.status);
    // One line for each visible tile, even for 503, where the retries put several requests for the
    // same tile in the access log.
    EXPECT_EQ(log.size(), qsizetype(view->tileLayer()->visibleTiles().size()));
    // value(0) gives an empty string if nothing was logged, so the check fails instead of reading
    // past the end.
    EXPECT_TRUE(log.value(0).contains(QString::number(c.status))) << log.value(0).toStdString();
    EXPECT_EQ(bare(*view), 0);
  }
}
