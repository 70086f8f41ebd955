// The loaded map screen at 1280x800, headless, driven by real events: pointer moves over the map
// and keystrokes in the drawer's search field. Each event is timed on its own; the counters give
// the median and 95th percentile per event.
#include "BusyStretches.h"
#include "SplitEdges.h"
#include "app/MyApp.h"
#include "data/GeoJsonLoader.h"
#include "geo/Mercator.h"
#include "map/MapView.h"
#include "material/SearchField.h"
#include "platform/AssetStore.h"
#include "ui/DrawerPanel.h"
#include "ui/MapaTamaulipasPageState.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace {

class PaintCounter : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      ++paints;
      // The loop ends once this paint is done.
      if (m_waiting) m_waiting->quit();
    }
    return QObject::eventFilter(watched, event);
  }
  // Runs the event loop until the next paint has been done, or `timeoutMs` have passed; between
  // events the thread sleeps, so its CPU time is the work alone. False on a timeout.
  bool waitForPaint(int timeoutMs) {
    const int before = paints;
    QEventLoop loop;
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(timeoutMs);
    m_waiting = &loop;
    loop.exec();
    m_waiting = nullptr;
    return paints != before;
  }
  int paints = 0;

 private:
  QEventLoop* m_waiting = nullptr;
};

// Reads the shipped files from `root` while the screen loads, then from the executable's folder.
struct AssetRoot {
  explicit AssetRoot(const QString& root) { AssetStore::setRoot(root); }
};

struct Screen {
  explicit Screen(const QString& assetsRoot = {}) : root(assetsRoot) {
    // The app's own size, which the offscreen platform's small screen would shrink.
    app.window()->resize(MyApp::kWindowSize);
    app.show();
    QElapsedTimer waited;
    waited.start();
    while (!app.state().loadFinished() && waited.elapsed() < 60'000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    AssetStore::setRoot({});
    settle();
    view()->installEventFilter(&counter);
  }
  MapView* view() const { return app.state().mapView(); }
  static void settle() {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  }
  // Window position of a geographic point on the map.
  QPointF windowPoint(GeoPoint g) const {
    const QPointF local = view()->mapTransform().geoToScreen(g);
    return QPointF(view()->mapTo(view()->window(), local.toPoint()));
  }
  void move(QPointF windowPos) {
    const QPointF local = view()->mapFrom(view()->window(), windowPos.toPoint());
    QMouseEvent event(QEvent::MouseMove, local, windowPos, view()->mapToGlobal(local), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view(), &event);
  }
  AssetRoot root;
  MyApp app{TileSource{QStringLiteral("http://127.0.0.1:9/{z}/{x}/{y}.png")}};
  PaintCounter counter;
};

std::unique_ptr<Screen> shown;

Screen& screen() {
  if (!shown) shown = std::make_unique<Screen>();
  return *shown;
}

// Shipped files with the boundaries' every edge split in 16: links to the real ones but for the
// boundary file.
struct SplitAssets {
  SplitAssets() {
    const QDir real(QDir(AssetStore::root()).filePath("assets"));
    QDir assets(dir.filePath("assets"));
    assets.mkpath("geo");
    for (const QString& entry : real.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
      if (entry != "geo") QFile::link(real.filePath(entry), assets.filePath(entry));
    }
    const AssetText text = AssetStore::readTextNow(kBoundaryAssetPath);
    QFile out(dir.filePath(kBoundaryAssetPath));
    written = text.ok() && out.open(QIODevice::WriteOnly) &&
              out.write(splitEveryEdge(text.utf8, 16)) > 0;
  }
  QTemporaryDir dir;
  bool written = false;
};

std::unique_ptr<SplitAssets> splitAssets;
std::unique_ptr<Screen> splitShown;

Screen* splitScreen() {
  if (!splitAssets) splitAssets = std::make_unique<SplitAssets>();
  if (!splitAssets->written) return nullptr;
  if (!splitShown) splitShown = std::make_unique<Screen>(splitAssets->dir.path());
  return splitShown.get();
}

// An event is timed on the wall clock and on this thread's CPU clock; on a busy machine the second
// shows the work without the time spent waiting for a core.
struct EventTimer {
  static double cpuUs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
  }
  static double wallUs() {
    return double(std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count()) /
           1e3;
  }
  double wall = wallUs();
  double cpu = cpuUs();
  void stop(std::vector<double>& walls, std::vector<double>& cpus) const {
    walls.push_back(wallUs() - wall);
    cpus.push_back(cpuUs() - cpu);
  }
};

struct Samples {
  std::vector<double> wall;
  std::vector<double> cpu;
  void stop(const EventTimer& timer) { timer.stop(wall, cpu); }
};

double quantile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(q * double(v.size())))];
}

void report(benchmark::State& state, const Samples& samples) {
  state.counters["p50_us"] = quantile(samples.wall, 0.50);
  state.counters["p95_us"] = quantile(samples.wall, 0.95);
  state.counters["cpu_p50_us"] = quantile(samples.cpu, 0.50);
  state.counters["cpu_p95_us"] = quantile(samples.cpu, 0.95);
  state.counters["events"] = double(samples.wall.size());
}

// Pointer moves over a 40 x 25 grid covering the map view, handled by the screen's hover handler;
// the rebuild that a change of municipality asks for runs afterwards, untimed.
void hoverGrid(benchmark::State& state, Screen& s) {
  std::vector<QPointF> points;
  const QRect box(s.view()->mapTo(s.view()->window(), QPoint(0, 0)), s.view()->size());
  for (int row = 0; row < 25; ++row) {
    for (int col = 0; col < 40; ++col) {
      points.emplace_back(box.left() + (col + 0.5) * box.width() / 40.0,
                          box.top() + (row + 0.5) * box.height() / 25.0);
    }
  }
  Samples us;
  size_t i = 0;
  for (auto _ : state) {
    const QPointF p = points[i++ % points.size()];
    const EventTimer timer;
    s.move(p);
    us.stop(timer);
    state.PauseTiming();
    Screen::settle();
    state.ResumeTiming();
  }
  report(state, us);
}

// The hit test on the real boundaries.
void BM_PointerMoveToHoverHandled(benchmark::State& state) { hoverGrid(state, screen()); }
BENCHMARK(BM_PointerMoveToHoverHandled)->Iterations(1000)->Unit(benchmark::kMicrosecond);

// The same with every edge of the real boundaries split in 16 equal pieces.
void BM_PointerMoveToHoverHandledEdgesSplit16(benchmark::State& state) {
  Screen* s = splitScreen();
  if (!s || s->app.state().municipios()->empty()) {
    state.SkipWithError("the split boundaries did not load");
    return;
  }
  hoverGrid(state, *s);
}
BENCHMARK(BM_PointerMoveToHoverHandledEdgesSplit16)
    ->Iterations(1000)
    ->Unit(benchmark::kMicrosecond);

// Pointer moves alternating between the centres of two municipalities, each one changing the
// hovered municipality, timed to the end of the map view's next paint.
void BM_PointerMoveToRepaintedFrame(benchmark::State& state) {
  Screen& s = screen();
  const auto& municipios = *s.app.state().municipios();
  if (municipios.size() < 2) {
    state.SkipWithError("no municipalities loaded");
    return;
  }
  const QPointF a = s.windowPoint(municipios.front().center());
  const QPointF b = s.windowPoint(municipios.back().center());
  Samples us;
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    const EventTimer timer;
    s.move(flip ? a : b);
    // The CPU column is what the UI thread spends; the render job runs on a thread of its own.
    const bool painted = s.counter.waitForPaint(1000);
    us.stop(timer);
    if (!painted) {
      state.SkipWithError("the move did not repaint the map");
      return;
    }
  }
  report(state, us);
}
BENCHMARK(BM_PointerMoveToRepaintedFrame)->Iterations(200)->Unit(benchmark::kMicrosecond);

// 200 pointer moves across the middle of the map, one every 8 ms, on the boundaries with every
// edge split in 16, the screen's hover restyles rendered and landing as they finish. Counter: the
// longest busy stretch of the UI thread until nothing is on its way (max_ms).
void BM_SlowestHoverFrameEdgesSplit16(benchmark::State& state) {
  Screen* s = splitScreen();
  if (!s || s->app.state().municipios()->empty()) {
    state.SkipWithError("the split boundaries did not load");
    return;
  }
  const QRect box(s->view()->mapTo(s->view()->window(), QPoint(0, 0)), s->view()->size());
  std::vector<std::function<void()>> moves;
  for (int i = 0; i < 200; ++i) {
    const double x = box.left() + box.width() * (0.1 + 0.8 * (i % 100) / 100.0);
    const double y = box.top() + box.height() * (i < 100 ? 0.45 : 0.55);
    moves.push_back([s, x, y] { s->move(QPointF(x, y)); });
  }
  SlowestStretches slowest;
  BusyStretches busy;
  for (auto _ : state) {
    runGesture(moves, 8, 240, [s] { return s->view()->vectorsPending(); }, busy);
    slowest.add(busy);
  }
  slowest.report(state);
}
BENCHMARK(BM_SlowestHoverFrameEdgesSplit16)->Iterations(3)->Unit(benchmark::kMillisecond);

// Keystrokes in the open drawer's search field: "tam", then three backspaces, over and over; each
// is timed to the end of the rebuild that updates the list.
void BM_KeystrokeToListUpdated(benchmark::State& state) {
  Screen& s = screen();
  MapaTamaulipasPageState& page = s.app.state();
  if (!page._isDrawerOpen()) page._toggleDrawer();
  QElapsedTimer opening;
  opening.start();
  while (opening.elapsed() < 600) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  QLineEdit* editor = page.drawerPanel()->searchField()->editor();
  const std::vector<std::pair<int, QString>> keys{
      {Qt::Key_T, "t"}, {Qt::Key_A, "a"}, {Qt::Key_M, "m"},
      {Qt::Key_Backspace, ""}, {Qt::Key_Backspace, ""}, {Qt::Key_Backspace, ""}};
  Samples us;
  size_t i = 0;
  for (auto _ : state) {
    const auto& [key, text] = keys[i++ % keys.size()];
    const int before = page.rebuildCount();
    const EventTimer timer;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(editor, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(editor, &release);
    QElapsedTimer guard;
    guard.start();
    while (page.rebuildCount() == before && guard.elapsed() < 1000) QCoreApplication::processEvents();
    us.stop(timer);
    if (page.rebuildCount() == before) {
      state.SkipWithError("the keystroke did not rebuild the list");
      return;
    }
    state.PauseTiming();
    Screen::settle();
    state.ResumeTiming();
  }
  report(state, us);
  state.counters["rows_shown"] = double(page.filtrados()->size());
}
BENCHMARK(BM_KeystrokeToListUpdated)->Iterations(300)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Glib's event loop signals a wake only after the work it woke for: the busy stretches are
  // timed on Qt's own loop, which signals it before.
  setenv("QT_NO_GLIB", "1", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  shown.reset();  // the windows go before the application
  splitShown.reset();
  return 0;
}
