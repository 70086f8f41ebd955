#pragma once

#include "map/TileSource.h"
#include "platform/DebugLog.h"

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <vector>

class MapaTamaulipasPage;
class MapaTamaulipasPageState;
class MapView;

// The real screen, in a shown window, with the debug log captured: on the boundary and
// information files staged beside the test program, or on those under `assetsRoot`.
class RealPage {
 public:
  // Empty when both staged files are there; otherwise why the page cannot be opened.
  static QString missingData();

  explicit RealPage(const TileSource& tiles, QSize size = {1280, 800},
                    const QString& assetsRoot = {});
  ~RealPage();

  // Waits (bounded) for the start-up load; false if it did not finish or the window never showed.
  bool waitLoaded();
  MapaTamaulipasPageState& state() const { return *m_state; }
  QWidget* window() const { return m_window.get(); }
  MapView* map() const;
  const QStringList& log() const { return m_log; }
  // Forgets the lines captured so far, for long runs that do not read them.
  void clearLog() { m_log.clear(); }

 private:
  // The tile disk cache goes to a folder of the test's own.
  QTemporaryDir m_cacheHome;
  QByteArray m_previousCacheHome;
  bool m_hadCacheHome;
  std::unique_ptr<MapaTamaulipasPage> m_page;
  std::unique_ptr<MapaTamaulipasPageState> m_state;
  std::unique_ptr<QWidget> m_window;
  QStringList m_log;
  bool m_exposed = false;
  debuglog::Sink m_previousSink;
};

// How long 0-ms timer callbacks wait behind other work: posts one at a steady pace and measures
// how long each waits before it runs.
class LatencyProbe : public QObject {
 public:
  // Posts one callback every `everyMs`.
  explicit LatencyProbe(int everyMs = 5);
  ~LatencyProbe() override;
  // The given quantile (0..1) of the waits seen so far, in milliseconds.
  double quantileMs(double q) const;
  qsizetype samples() const { return qsizetype(m_waitsUs.size()); }

 private:
  void post();

  QElapsedTimer m_clock;
  QTimer m_pace;
  std::vector<qint64> m_waitsUs;
};

// Resident set size of this process in bytes.
qint64 residentBytes();
