/*
 * Runs the real page inside a test and measures how it behaves. RealPage redirects the cache
 * folder, asset root and log, then creates, initialises, builds and shows the page; its destructor
 * takes this apart in order. LatencyProbe and residentBytes() give timing and memory figures and
 * do not depend on the page.
 */
#include "RealPage.h"

#include "platform/AssetStore.h"
#include "ui/MapaTamaulipasPage.h"
#include "ui/MapaTamaulipasPageState.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include <unistd.h>

namespace {
constexpr int kLoadWaitMs = 30000;
}

QString RealPage::missingData() {
  const QString dir = QCoreApplication::applicationDirPath();
  for (const char* file : {"/assets/geo/tamaulipas_municipios.geojson",
                           "/assets/data/municipios_info.json"}) {
    if (!QFile::exists(dir + QLatin1String(file))) {
      return QStringLiteral("the real data is not staged: %1 is missing").arg(dir + file);
    }
  }
  return {};
}

RealPage::RealPage(const TileSource& tiles, QSize size, const QString& assetsRoot)
    : m_previousCacheHome(qgetenv("XDG_CACHE_HOME")),
      m_hadCacheHome(qEnvironmentVariableIsSet("XDG_CACHE_HOME")),
      m_page(std::make_unique<MapaTamaulipasPage>(tiles)) {
  qputenv("XDG_CACHE_HOME", m_cacheHome.path().toUtf8());
  AssetStore::setRoot(assetsRoot);
  m_previousSink = debuglog::setSink([this](const QString& line) { m_log.append(line); });
  m_state = m_page->createState();
  m_state->initState();
  m_window.reset(m_state->build());
  m_window->resize(size);
  m_window->show();
  m_exposed = QTest::qWaitForWindowExposed(m_window.get());
}

// Teardown is explicit because m_log would otherwise be destroyed before the window and state,
// while the sink still writes to it.
RealPage::~RealPage() {
  m_state->dispose();
  m_window.reset();
  m_state.reset();
  debuglog::setSink(m_previousSink);
  AssetStore::setRoot({});
  if (m_hadCacheHome) {
    qputenv("XDG_CACHE_HOME", m_previousCacheHome);
  } else {
    qunsetenv("XDG_CACHE_HOME");
  }
}

bool RealPage::waitLoaded() {
  if (!m_exposed) return false;
  // The load may already have finished, and a spy made now would miss that signal and wait out the
  // full time.
  if (m_state->loadFinished()) return true;
  QSignalSpy spy(m_state.get(), &MapaTamaulipasPageState::loaded);
  return spy.wait(kLoadWaitMs) || m_state->loadFinished();
}

MapView* RealPage::map() const { return m_state->mapView(); }

LatencyProbe::LatencyProbe(int everyMs) {
  m_clock.start();
  connect(&m_pace, &QTimer::timeout, this, &LatencyProbe::post);
  m_pace.start(everyMs);
}

LatencyProbe::~LatencyProbe() = default;

void LatencyProbe::post() {
  const qint64 posted = m_clock.nsecsElapsed();
  QTimer::singleShot(0, this, [this, posted] {
    m_waitsUs.push_back((m_clock.nsecsElapsed() - posted) / 1000);
  });
}

// Uses the nearest rank: with 10 samples, q = 0.5 gives ceil(5) - 1 = 4, the fifth smallest.
double LatencyProbe::quantileMs(double q) const {
  if (m_waitsUs.empty()) return 0.0;
  std::vector<qint64> sorted = m_waitsUs;
  std::sort(sorted.begin(), sorted.end());
  const auto index = size_t(std::ceil(q * double(sorted.size()))) - 1;
  return double(sorted[std::min(index, sorted.size() - 1)]) / 1000.0;
}

// The second field of statm counts resident pages: 2560 pages of 4096 bytes make 10485760. Returns
// 0 if the file cannot be opened.
qint64 residentBytes() {
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = statm.readAll().split(' ');
  return fields.value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}
