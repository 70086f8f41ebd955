#include "FaultTileServer.h"
#include "RealPage.h"

#include "map/MapView.h"
#include "map/TileLoader.h"
#include "ui/MapaTamaulipasPageState.h"

#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kTransferTimeoutMs = 1500;
constexpr int kDrags = 30;
constexpr int kSettleWaitMs = 30000;
// Generous: the figure is reported; the bound only catches a frozen event loop.
constexpr double kLatencyBoundMs = 250.0;
#if defined(__SANITIZE_ADDRESS__)
// ASan's quarantine (256 MB by default) keeps the aborted oversized answers' buffers resident.
constexpr qint64 kResidentBoundBytes = 720LL * 1024 * 1024;
#else
constexpr qint64 kResidentBoundBytes = 400LL * 1024 * 1024;
#endif

struct FaultCase {
  const char* name;
  FaultTileServer::Fault fault;
  int maxRequestsPerPath;  // first try plus what the retry and redirect rules allow
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

// Lines "Tile z/x/y failed: ..." counted per tile.
QHash<QString, int> failureLinesPerTile(const QStringList& log) {
  static const QRegularExpression line(QStringLiteral("^Tile (\\d+/\\d+/\\d+) failed: "));
  QHash<QString, int> perTile;
  for (const QString& entry : log) {
    const auto match = line.match(entry);
    if (match.hasMatch()) ++perTile[match.captured(1)];
  }
  return perTile;
}

// Pans steadily one way (so no tile that left the view comes back) while hovering. Each input
// event is sent from a timer, so its handling runs inside the event loop the probe watches.
class PanAndHover : public QObject {
 public:
  PanAndHover(QWidget* map, int drags) {
    const QPoint centre(map->width() / 2, map->height() / 2);
    for (int i = 0; i < drags; ++i) {
      const QPoint hover = centre + QPoint(-200 + 13 * i, 120);
      m_script.push_back([map, hover] { QTest::mouseMove(map, hover, 0); });
      m_script.push_back([map, centre] { QTest::mousePress(map, Qt::LeftButton, {}, centre, 0); });
      for (int step = 1; step <= 4; ++step) {
        const QPoint to = centre - QPoint(10 * step, 0);
        m_script.push_back([map, to] { QTest::mouseMove(map, to, 0); });
      }
      m_script.push_back([map, centre] {
        QTest::mouseRelease(map, Qt::LeftButton, {}, centre - QPoint(40, 0), 0);
      });
    }
    connect(&m_pace, &QTimer::timeout, this, [this] {
      if (m_next < m_script.size()) m_script[m_next++]();
    });
    m_pace.start(8);
  }
  bool done() const { return m_next == m_script.size(); }

 private:
  std::vector<std::function<void()>> m_script;
  size_t m_next = 0;
  QTimer m_pace;
};

class TileFaultTest : public ::testing::TestWithParam<FaultCase> {};

}  // namespace

TEST_P(TileFaultTest, ThePageStaysResponsiveAndEachTileFailsOnceWithinTheRetryRule) {
  if (const QString why = RealPage::missingData(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
  const FaultCase& c = GetParam();
  FaultTileServer server(c.fault);
  TileSource tiles;
  tiles.urlTemplate = server.baseUrl() + QStringLiteral("/{z}/{x}/{y}.png");
  tiles.transferTimeoutMs = kTransferTimeoutMs;

  const qint64 residentBefore = residentBytes();
  RealPage page(tiles);
  ASSERT_TRUE(page.waitLoaded());
  ASSERT_EQ(page.state().municipios()->size(), 43u);
  MapView* map = page.map();
  double p99 = 0.0;
  qsizetype samples = 0;
  {
    LatencyProbe probe;
    PanAndHover script(map, kDrags);
    EXPECT_TRUE(QTest::qWaitFor([&] { return script.done(); }, kSettleWaitMs));
    p99 = probe.quantileMs(0.99);
    samples = probe.samples();
  }
  const TileLoader& loader = map->tileLayer()->loader();
  ASSERT_TRUE(QTest::qWaitFor([&] { return loader.pendingCount() == 0; }, kSettleWaitMs))
      << loader.pendingCount() << " tiles still pending";
  const qint64 residentDelta = residentBytes() - residentBefore;
  const QHash<QByteArray, int> counts = server.counts();
  std::printf("[ %s ] event-loop wait p99 %.1f ms over %lld samples; RSS delta %.1f MB; "
              "%lld paths, most requests for one path %d; first line: %s\n",
              c.name, p99, static_cast<long long>(samples), double(residentDelta) / 1048576.0,
              static_cast<long long>(counts.size()),
              counts.isEmpty() ? 0 : *std::max_element(counts.begin(), counts.end()),
              qPrintable(page.log().value(0)));

  EXPECT_LT(p99, kLatencyBoundMs);
  EXPECT_LT(residentDelta, kResidentBoundBytes);
  ASSERT_FALSE(counts.isEmpty());
  for (auto it = counts.begin(); it != counts.end(); ++it) {
    EXPECT_LE(it.value(), c.maxRequestsPerPath) << it.key().toStdString();
  }
  const QHash<QString, int> lines = failureLinesPerTile(page.log());
  for (auto it = lines.begin(); it != lines.end(); ++it) {
    EXPECT_EQ(it.value(), 1) << "tile " << it.key().toStdString();
  }
  // Every tile in view has failed (none was drawn) and said so once.
  ASSERT_FALSE(map->tileLayer()->visibleTiles().empty());
  for (const TileId& id : map->tileLayer()->visibleTiles()) {
    const QString key = QStringLiteral("%1/%2/%3").arg(id.z).arg(id.x).arg(id.y);
    EXPECT_EQ(lines.value(key), 1) << "tile " << key.toStdString();
    EXPECT_FALSE(map->tileLayer()->cache().contains(id)) << key.toStdString();
    if (c.fault == FaultTileServer::Fault::unavailable) {
      EXPECT_EQ(server.countFor(QStringLiteral("/%1.png").arg(key).toUtf8()),
                1 + int(TileLoader::kRetryDelaysMs.size()))
          << key.toStdString();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, TileFaultTest,
    ::testing::Values(
        FaultCase{"unavailable", FaultTileServer::Fault::unavailable,
                  1 + int(TileLoader::kRetryDelaysMs.size())},
        FaultCase{"silent", FaultTileServer::Fault::silent, 1},
        // The server closes the connection after each 302; a request Qt sent on it meanwhile is
        // sent once more, as after a reset below, and that can befall every request of the chain
        // (seen under AddressSanitizer: 9 requests for a chain of 6).
        FaultCase{"redirectLoop", FaultTileServer::Fault::redirectLoop,
                  2 * (1 + TileLoader::kMaxRedirects)},
        FaultCase{"hugeNotImage", FaultTileServer::Fault::hugeNotImage, 1},
        // A reset can reach the client before it has read the answer's start (a reset drops what
        // is unread); Qt's network layer then sends the GET once more on its own.
        FaultCase{"resetMidBody", FaultTileServer::Fault::resetMidBody, 2},
        FaultCase{"drip", FaultTileServer::Fault::drip, 1}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });
