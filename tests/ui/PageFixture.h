#pragma once

#include "data/GeoJsonLoader.h"
#include "data/InfoRecords.h"
#include "map/Camera.h"
#include "map/MapView.h"
#include "support/ManualClock.h"
#include "material/Theme.h"
#include "platform/AssetStore.h"
#include "platform/DebugLog.h"
#include "ui/MapaTamaulipasPage.h"
#include "ui/MapaTamaulipasPageState.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <memory>
#include <optional>

namespace pagefixture {

// Laid out wide, so the card at the top centre leaves the west and east ends free for clicks.
//   Alfa   lon -106..-104, lat 22..24
//   Beta   lon -105..-103, lat 22..23   (shares lon -105..-104, lat 22..23 with Alfa)
//   Gamma  two rings: lon -94..-93, lat 23..24 and lon -91..-90, lat 22..23
//   Río Bravo lon -102.5..-101.5, lat 22..24;  Ébano lon -97..-96, lat 22..23
// Written out of name order: the loader sorts them by code unit (Alfa 1 ... Río Bravo 4, Ébano 5).
inline constexpr char kBoundary[] = R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"NOMGEO":"Gamma","CVEGEO":"28003"},"geometry":{"type":"MultiPolygon","coordinates":[
  [[[-94,23],[-93,23],[-93,24],[-94,24],[-94,23]]],
  [[[-91,22],[-90,22],[-90,23],[-91,23],[-91,22]]]]}},
{"type":"Feature","properties":{"NOMGEO":"Ébano","CVEGEO":"28005"},"geometry":{"type":"Polygon","coordinates":[
  [[-97,22],[-96,22],[-96,23],[-97,23],[-97,22]]]}},
{"type":"Feature","properties":{"NOMGEO":"Beta","CVEGEO":"28002"},"geometry":{"type":"Polygon","coordinates":[
  [[-105,22],[-103,22],[-103,23],[-105,23],[-105,22]]]}},
{"type":"Feature","properties":{"NOMGEO":"Alfa","CVEGEO":"28001"},"geometry":{"type":"Polygon","coordinates":[
  [[-106,22],[-104,22],[-104,24],[-106,24],[-106,22]]]}},
{"type":"Feature","properties":{"NOMGEO":"Río Bravo","CVEGEO":"28004"},"geometry":{"type":"Polygon","coordinates":[
  [[-102.5,22],[-101.5,22],[-101.5,24],[-102.5,24],[-102.5,22]]]}}
]})";

inline constexpr char kInfo[] = R"([
{"nombre":"Alfa","poblacion":1200,"superficie":310.5,"descripcion":"Primera.","historia":"Antigua."},
{"nombre":"Beta","poblacion":800},
{"nombre":"Gamma","poblacion":50},
{"nombre":"Río Bravo"},
{"nombre":"Ébano"}
])";

// Points of the layout above.
inline constexpr GeoPoint kAlfa{23.5, -105.5};
inline constexpr GeoPoint kAlfa2{22.2, -105.8};
inline constexpr GeoPoint kAlfaBeta{22.5, -104.5};  // inside both: Alfa comes first
inline constexpr GeoPoint kBeta{22.5, -103.5};
inline constexpr GeoPoint kBeta2{22.8, -103.2};
inline constexpr GeoPoint kGammaWest{23.5, -93.5};
inline constexpr GeoPoint kGammaEast{22.5, -90.5};
inline constexpr GeoPoint kGammaCentre{23.0, -92.0};  // centre of the extent, in neither ring
inline constexpr GeoPoint kOutside{23.5, -103.5};
inline constexpr GeoPoint kOutside2{23.8, -102.9};

inline const Padding kLoadPadding{16, 90, 16, 16};
inline const Padding kSelectPadding{24, 120, 24, 24};

// Stands in for an asset file until release(): a named pipe, so the read waits for the bytes on
// a thread of its own and the rest of the program (painting included) runs as usual.
class AssetGate {
 public:
  AssetGate(const QString& path, QByteArray bytes) : path_(path), bytes_(std::move(bytes)) {
    QDir().mkpath(QFileInfo(path).path());
    QFile::remove(path);
    ok_ = ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
  }
  ~AssetGate() { release(); }
  bool ok() const { return ok_; }
  // Hands the bytes to the reader once it opens the file. The writer is detached: it finishes
  // with the read, or with the program.
  void release() {
    if (released_ || !ok_) return;
    released_ = true;
    std::thread([path = QFile::encodeName(path_), bytes = bytes_] {
      const int fd = ::open(path.constData(), O_WRONLY);
      if (fd < 0) return;
      qsizetype done = 0;
      while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0) break;
        done += n;
      }
      ::close(fd);
    }).detach();
  }

 private:
  QString path_;
  QByteArray bytes_;
  bool ok_ = false;
  bool released_ = false;
};

// Runs queued work (rebuilds, load continuations) until nothing is left of it.
inline void settle() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
}

// Lets every pending asset read finish and its continuations run.
inline void drainLoads() {
  for (int i = 0; i < 6; ++i) {
    QThreadPool::globalInstance()->waitForDone();
    settle();
  }
}

inline bool near(double a, double b, double tolerance = 1e-9) { return std::abs(a - b) <= tolerance; }

inline bool sameCamera(const Camera& a, const Camera& b) {
  return near(a.centre.latitude, b.centre.latitude, 1e-7) &&
         near(a.centre.longitude, b.centre.longitude, 1e-7) && near(a.zoom, b.zoom, 1e-7) &&
         near(a.rotation, b.rotation);
}

inline QString savePng(const QImage& image, const QString& name) {
  const QString path = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(name);
  image.save(path);
  std::printf("[ saved    ] %s\n", qPrintable(path));
  return path;
}

// The page in a shown window, over fixture files in a temporary asset root, on a hand-driven
// frame clock, with tiles asked of a loopback port where nothing answers.
class PageFixture : public ::testing::Test {
 protected:
  PageFixture() {
    Theme::install(Theme::fromSeed(0xFF680C0C));
    Clock::setCurrent(&clock);
  }
  ~PageFixture() override { Clock::setCurrent(nullptr); }

  void SetUp() override {
    ASSERT_TRUE(assets.isValid());
    previousSink = debuglog::setSink([this](const QString& message) { log.append(message); });
    AssetStore::setRoot(assets.path());
  }

  void TearDown() override {
    if (state) state->dispose();
    window.reset();
    state.reset();
    // A read still pending must not pick up the next test's root.
    drainLoads();
    AssetStore::setRoot({});
    debuglog::setSink(previousSink);
  }

  void writeAsset(const char* relativePath, const QByteArray& bytes) {
    const QString path = QDir(assets.path()).filePath(QString::fromLatin1(relativePath));
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  // The asset at `relativePath` gated, holding `bytes`.
  std::unique_ptr<AssetGate> gate(const char* relativePath, const QByteArray& bytes) {
    auto gate = std::make_unique<AssetGate>(
        QDir(assets.path()).filePath(QString::fromLatin1(relativePath)), bytes);
    EXPECT_TRUE(gate->ok());
    return gate;
  }
  void writeFixtures() {
    writeAsset(kBoundaryAssetPath, kBoundary);
    writeAsset(kInfoMunicipiosPath, kInfo);
  }

  void start(QSize size = {1400, 700}) {
    initState();
    build(size);
  }
  // The state created and its load started, with no screen yet.
  void initState() {
    TileSource tiles;
    tiles.urlTemplate = QStringLiteral("http://127.0.0.1:1/{z}/{x}/{y}.png");
    page = std::make_unique<MapaTamaulipasPage>(tiles, &clock);
    state = page->createState();
    state->initState();
  }
  // The screen built and shown in a window of `size`.
  void build(QSize size = {1400, 700}) {
    window.reset(state->build());
    window->resize(size);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    settle();
  }

  bool waitLoaded() {
    if (state->loadFinished()) return true;
    QSignalSpy spy(state.get(), &MapaTamaulipasPageState::loaded);
    const bool done = spy.wait(10000);
    settle();
    return done;
  }

  MapView* view() const { return state->mapView(); }
  Camera camera() const { return view()->camera(); }
  Camera fitted(const GeoBounds& bounds, const Padding& padding) const {
    return fitCamera(bounds, padding, QSizeF(view()->size()), camera().rotation);
  }

  // Window coordinates of a geographic point under the current camera.
  QPoint at(GeoPoint point) const {
    return view()->mapTo(window.get(), view()->mapTransform().geoToScreen(point).toPoint());
  }
  void moveTo(QPoint windowPos) {
    QTest::mouseMove(window->windowHandle(), windowPos);
    settle();
  }
  void moveTo(GeoPoint point) { moveTo(at(point)); }
  // A click on the map, then the clock moved on by the double-click interval, at whose end the
  // view reports a tap.
  bool tap(QPoint windowPos) {
    QSignalSpy tapped(view(), &MapView::tapped);
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, windowPos);
    clock.advance(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    settle();
    return !tapped.isEmpty();
  }
  bool tap(GeoPoint point) { return tap(at(point)); }

  // The clock moved past the screen's transitions, with the events they post handled.
  void finish() {
    settle();
    clock.advance(400);
    settle();
  }
  QWidget* focused() const { return QApplication::focusWidget(); }
  // A key pressed on the focused widget (or the window), then its transitions run out.
  void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(focused() ? focused() : window.get(), Qt::Key(k), modifiers);
    finish();
  }

  const Municipio& municipio(const QString& nombre) const {
    for (const Municipio& m : *state->municipios()) {
      if (m.nombre() == nombre) return m;
    }
    throw std::runtime_error("no such municipality in the fixture");
  }
  static QString nameOf(const std::optional<Municipio>& m) { return m ? m->nombre() : QString(); }
  QString hoverName() const { return nameOf(state->hover()); }
  QString selectedName() const { return nameOf(state->seleccionado()); }

  QStringList ourLog() const {
    QStringList lines;
    for (const QString& line : log) {
      if (!line.startsWith(QLatin1String("Tile "))) lines.append(line);
    }
    return lines;
  }

  ManualClock clock;
  QTemporaryDir assets;
  QStringList log;
  debuglog::Sink previousSink;
  std::unique_ptr<MapaTamaulipasPage> page;
  std::unique_ptr<MapaTamaulipasPageState> state;
  std::unique_ptr<QWidget> window;
};

}  // namespace pagefixture
