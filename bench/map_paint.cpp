#include "BusyStretches.h"
#include "support/ManualClock.h"
#include "map/MapView.h"
#include "map/SharedBorders.h"
#include "map/VectorRenderer.h"

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <utility>
#include <memory>
#include <numbers>
#include <vector>

namespace {

// Frames are timed on the wall clock and on this thread's CPU clock; on a busy machine the second
// shows the painting cost without time spent waiting for a core.
struct FrameTimer {
  QElapsedTimer wall;
  timespec cpu{};
  FrameTimer() {
    wall.start();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
  }
  std::pair<double, double> elapsedMs() const {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    const double cpuMs = double(now.tv_sec - cpu.tv_sec) * 1e3 + double(now.tv_nsec - cpu.tv_nsec) / 1e6;
    return {double(wall.nsecsElapsed()) / 1e6, cpuMs};
  }
};

// Outer ring of every polygon in the shipped boundary file.
std::vector<std::shared_ptr<const Ring>> boundaryRings() {
  QFile file(QCoreApplication::applicationDirPath() + "/assets/geo/tamaulipas_municipios.geojson");
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray text = file.readAll();
  simdjson::dom::parser parser;
  simdjson::dom::element root;
  if (parser.parse(text.constData(), size_t(text.size())).get(root)) return {};
  std::vector<std::shared_ptr<const Ring>> rings;
  const auto addPolygon = [&](simdjson::dom::array polygon) {
    simdjson::dom::array outer = polygon.at(0).get_array();
    Ring points;
    for (simdjson::dom::array xy : outer) points.push_back({double(xy.at(1)), double(xy.at(0))});
    rings.push_back(std::make_shared<const Ring>(std::move(points)));
  };
  for (simdjson::dom::element feature : root["features"].get_array()) {
    const std::string_view type = feature["geometry"]["type"].get_string();
    const simdjson::dom::array coordinates = feature["geometry"]["coordinates"].get_array();
    if (type == "Polygon") addPolygon(coordinates);
    if (type == "MultiPolygon") {
      for (simdjson::dom::array polygon : coordinates) addPolygon(polygon);
    }
  }
  return rings;
}

// Every edge cut into 16 equal pieces: the same shapes with 16 times the vertices.
std::vector<std::shared_ptr<const Ring>> splitRings(const std::vector<std::shared_ptr<const Ring>>& rings) {
  std::vector<std::shared_ptr<const Ring>> split;
  for (const auto& ring : rings) {
    Ring points;
    for (size_t i = 0; i + 1 < ring->size(); ++i) {
      const GeoPoint a = (*ring)[i], b = (*ring)[i + 1];
      for (int k = 0; k < 16; ++k) {
        const double t = k / 16.0;
        points.push_back({a.latitude + (b.latitude - a.latitude) * t,
                          a.longitude + (b.longitude - a.longitude) * t});
      }
    }
    if (!ring->empty()) points.push_back(ring->back());
    split.push_back(std::make_shared<const Ring>(std::move(points)));
  }
  return split;
}

// The screen's composition: tiles, 43+ municipality polygons, the world mask with every ring as
// a hole, and a marker, the rings ranked along their arcs as the screen has them on load; tiles
// come from memory only. Time moves only when a frame says so, a frame's worth at a time, so that
// the work the view does between frames is counted. A live scene runs on the system clock instead,
// shown, its frames and render jobs landing through the event loop as in the app.
class Scene {
 public:
  Scene(QSize size, const std::vector<std::shared_ptr<const Ring>>& rings, bool live = false)
      : view(TileSource{QStringLiteral("http://127.0.0.1:9/{z}/{x}/{y}.png")}, &network,
             live ? nullptr : &clock),
        size(size) {
    view.resize(size);
    borders = SharedBorders::of(rings);
    view.adoptProjectedRings(borders.rings);
    vertices = 0;
    std::vector<PolygonDesc> polygons;
    for (const auto& ring : rings) {
      vertices += ring->size();
      polygons.push_back({ring, {}, QColor(0xFF7E0707), true, Qt::white, 1.5, Qt::RoundCap, Qt::RoundJoin});
    }
    municipalities = view.addPolygonLayer();
    municipalities->setPolygons(polygons);
    auto world = std::make_shared<const Ring>(Ring{{90, -180}, {90, 180}, {-90, 180}, {-90, -180}});
    mask = view.addPolygonLayer();
    mask->setPolygons({{world, rings, QColor(0, 0, 0, 102), true, Qt::black, 0.0, Qt::RoundCap, Qt::RoundJoin}});
    view.markerLayer()->setMarker(MarkerDesc{{23.74, -99.15}, {56, 56}, [](QPainter& p, QRectF r) {
                                               p.setRenderHint(QPainter::Antialiasing);
                                               p.setBrush(QColor(0x9B, 0x69, 0x69, 89));
                                               p.setPen(QPen(QColor(0x9B, 0x69, 0x69), 2));
                                               p.drawEllipse(r.adjusted(1, 1, -1, -1));
                                             }});
    tile = QImage(256, 256, QImage::Format_RGB32);
    tile.fill(QColor(0xF2, 0xEF, 0xE9));
    QPainter painter(&tile);
    painter.setPen(QColor(0xAA, 0xD3, 0xDF));
    painter.drawLine(0, 40, 256, 200);
    painter.drawRect(0, 0, 255, 255);
    const qreal dpr = view.devicePixelRatioF();
    target = QImage((QSizeF(size) * dpr).toSize(), QImage::Format_RGB32);
    target.setDevicePixelRatio(dpr);
    if (live) view.show();
  }

  Camera fitted() const { return fitCamera(kTamaulipasBounds, {16, 90, 16, 16}, QSizeF(size)); }
  QPointF centre() const { return QPointF(size.width() / 2.0, size.height() / 2.0); }

  // Puts every tile this camera shows into the memory cache.
  void warm(const Camera& camera) {
    view.setCamera(camera);
    view.tileLayer()->updateView(view.mapTransform());
    for (const TileId& t : view.tileLayer()->visibleTiles()) {
      const int n = 1 << t.z;
      view.tileLayer()->cache().insert({t.z, ((t.x % n) + n) % n, t.y}, tile);
    }
  }

  // One whole frame as the widget paints it after the camera moved: the UI thread's part. The
  // render job it asks for then lands, untimed, for the next frame to show.
  std::pair<double, double> frameMs(const Camera& camera) {
    view.setCamera(camera);
    const FrameTimer timer;
    view.render(&target);
    const auto spent = timer.elapsedMs();
    landRenders();
    return spent;
  }

  void landRenders() {
    for (int round = 0; round < 10 && view.vectorsPending(); ++round) {
      VectorRenderer::pool().waitForDone();
      QCoreApplication::sendPostedEvents();
    }
  }

  // A frame's worth of time passes (the view's frame callbacks run), then the view is painted.
  void tickAndRender() {
    clock.advance(MapView::kFrameMs);
    QCoreApplication::sendPostedEvents();  // render jobs finished meanwhile land
    view.render(&target);
  }

  QNetworkAccessManager network;
  ManualClock clock;
  SharedBorders borders;  // held: the view's layers find the rings while someone holds them
  MapView view;
  QSize size;
  QImage tile;
  QImage target;
  size_t vertices = 0;
  PolygonLayer* municipalities = nullptr;
  PolygonLayer* mask = nullptr;
};

Scene& scene() {
  static Scene s(QSize(1920, 1080), boundaryRings());
  return s;
}

Scene& splitScene() {
  static Scene s(QSize(1920, 1080), splitRings(boundaryRings()));
  return s;
}

void report(benchmark::State& state, size_t vertices, const std::vector<std::pair<double, double>>& frames) {
  std::vector<double> wall, cpu;
  for (const auto& [w, c] : frames) {
    wall.push_back(w);
    cpu.push_back(c);
  }
  std::sort(wall.begin(), wall.end());
  std::sort(cpu.begin(), cpu.end());
  const auto at = [](const std::vector<double>& v, double q) {
    return v[std::min(v.size() - 1, size_t(q * double(v.size())))];
  };
  state.counters["p50_ms"] = at(wall, 0.50);
  state.counters["p95_ms"] = at(wall, 0.95);
  state.counters["max_ms"] = wall.back();
  state.counters["cpu_p50_ms"] = at(cpu, 0.50);
  state.counters["cpu_p95_ms"] = at(cpu, 0.95);
  state.counters["cpu_max_ms"] = cpu.back();
  state.counters["vertices"] = double(vertices);
  state.counters["frames"] = double(frames.size());
}

void frames(benchmark::State& state, Scene& s, Camera camera) {
  s.warm(camera);
  std::vector<std::pair<double, double>> times;
  int flip = 0;
  for (auto _ : state) {
    // A zoom change far below a pixel, so every layer is painted afresh.
    Camera c = camera;
    c.zoom += (++flip % 2) * 1e-12;
    times.push_back(s.frameMs(c));
  }
  report(state, s.vertices, times);
}

void BM_FrameAtFittedZoom(benchmark::State& state) { frames(state, scene(), scene().fitted()); }
BENCHMARK(BM_FrameAtFittedZoom)->Iterations(200)->Unit(benchmark::kMillisecond);

void BM_FrameAtZoom12(benchmark::State& state) {
  frames(state, scene(), Camera{{23.74, -99.15}, 12.0, 0.0});
}
BENCHMARK(BM_FrameAtZoom12)->Iterations(200)->Unit(benchmark::kMillisecond);

void BM_FrameSplit16AtFittedZoom(benchmark::State& state) {
  frames(state, splitScene(), splitScene().fitted());
}
BENCHMARK(BM_FrameSplit16AtFittedZoom)->Iterations(200)->Unit(benchmark::kMillisecond);

// One polygon layer painted alone over the fitted state at 1920x1080: the municipalities (fills and
// borders) or the mask with every ring as a hole, from rings ranked along their arcs (the mask then
// cuts out their outline) or ring by ring, as before the arcs.
void BM_LayerAlone(benchmark::State& state) {
  const bool mask = state.range(0) == 1;
  const bool alongArcs = state.range(1) == 1;
  static const std::vector<std::shared_ptr<const Ring>> rings = boundaryRings();
  auto cache = std::make_shared<RingCache>();
  SharedBorders borders;
  if (alongArcs) {
    borders = SharedBorders::of(rings);
    cache->adopt(borders.rings);
  }
  PolygonLayer layer(cache, nullptr);
  size_t vertices = 0;
  if (mask) {
    auto world = std::make_shared<const Ring>(Ring{{90, -180}, {90, 180}, {-90, 180}, {-90, -180}});
    layer.setPolygons({{world, rings, QColor(0, 0, 0, 102), true, Qt::black, 0.0, Qt::RoundCap, Qt::RoundJoin}});
    for (const auto& ring : rings) vertices += ring->size();
  } else {
    std::vector<PolygonDesc> polygons;
    for (const auto& ring : rings) {
      polygons.push_back({ring, {}, QColor(0xFF7E0707), true, Qt::white, 1.5, Qt::RoundCap, Qt::RoundJoin});
      vertices += ring->size();
    }
    layer.setPolygons(polygons);
  }
  const QSize size(1920, 1080);
  const Camera camera = fitCamera(kTamaulipasBounds, {16, 90, 16, 16}, QSizeF(size));
  QImage image(size, QImage::Format_RGB32);
  std::vector<std::pair<double, double>> times;
  int flip = 0;
  for (auto _ : state) {
    image.fill(Qt::white);
    Camera c = camera;
    c.zoom += (++flip % 2) * 1e-12;
    const FrameTimer timer;
    QPainter painter(&image);
    layer.paint(painter, MapTransform(c, QSizeF(size)));
    painter.end();
    times.push_back(timer.elapsedMs());
  }
  report(state, vertices, times);
}
BENCHMARK(BM_LayerAlone)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"mask", "arcs"})->Iterations(200)->Unit(benchmark::kMillisecond);

// A 2560x1600 screen at scale 2: run with QT_SCALE_FACTOR=2.
void BM_FrameAtFittedZoomHighDensity(benchmark::State& state) {
  static Scene s(QSize(1280, 800), boundaryRings());
  if (s.view.devicePixelRatioF() != 2.0) {
    state.SkipWithError("needs a device pixel ratio of 2 (QT_SCALE_FACTOR=2)");
    return;
  }
  frames(state, s, s.fitted());
}
BENCHMARK(BM_FrameAtFittedZoomHighDensity)->Iterations(200)->Unit(benchmark::kMillisecond);

// A mouse drag of 120 moves, each 8 pixels further west and 3 further north, a frame's time apart,
// then let go: the map flings on and stops. Each frame counts the view's work since the last one
// (refilling its vector image among it). Counters: the drag's frames as p50/p95/max, the fling's
// frames in fling_max, and the frame after the map came to rest in after_end.
void BM_Pan120Steps(benchmark::State& state) {
  Scene& s = scene();
  const Camera start = s.fitted();
  const QPointF centre = s.centre();
  for (int i = 0; i < 120; ++i) {
    s.warm(MapTransform::placing(start.centre, centre - QPointF(8.0 * i, 3.0 * i), start.zoom, 0.0,
                                 QSizeF(s.size)));
  }
  std::vector<std::pair<double, double>> times;
  double flingMax = 0.0, cpuFlingMax = 0.0;
  std::vector<double> afterEnd, cpuAfterEnd;
  const qint64 rendersBefore = s.view.vectorRenderCount();
  const auto mouse = [&](QEvent::Type type, QPointF pos, Qt::MouseButtons buttons) {
    QMouseEvent event(type, pos, s.view.mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&s.view, &event);
  };
  for (auto _ : state) {
    s.view.setCamera(start);
    s.tickAndRender();
    mouse(QEvent::MouseButtonPress, centre, Qt::LeftButton);
    QPointF pos = centre;
    for (int i = 1; i <= 120; ++i) {
      pos = centre - QPointF(8.0 * i, 3.0 * i);
      const FrameTimer timer;
      mouse(QEvent::MouseMove, pos, Qt::LeftButton);
      s.tickAndRender();
      times.push_back(timer.elapsedMs());
    }
    mouse(QEvent::MouseButtonRelease, pos, Qt::NoButton);
    // The fling's frames, until the camera stays put: the last frame that moved it was painted at
    // rest (or, without a fling, the first frame after letting go).
    std::vector<std::pair<double, double>> after;
    size_t rest = 0;
    for (size_t frame = 0; frame < 600; ++frame) {
      const Camera before = s.view.camera();
      const FrameTimer timer;
      s.tickAndRender();
      after.push_back(timer.elapsedMs());
      if (s.view.camera() == before) break;
      rest = frame;
    }
    for (size_t frame = 0; frame < rest; ++frame) {
      flingMax = std::max(flingMax, after[frame].first);
      cpuFlingMax = std::max(cpuFlingMax, after[frame].second);
    }
    afterEnd.push_back(after[rest].first);
    cpuAfterEnd.push_back(after[rest].second);
  }
  report(state, s.vertices, times);
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  state.counters["fling_max_ms"] = flingMax;
  state.counters["cpu_fling_max_ms"] = cpuFlingMax;
  state.counters["after_end_ms"] = median(afterEnd);
  state.counters["cpu_after_end_ms"] = median(cpuAfterEnd);
  state.counters["vector_renders"] = double(s.view.vectorRenderCount() - rendersBefore);
}
BENCHMARK(BM_Pan120Steps)->Iterations(5)->Unit(benchmark::kMillisecond);

// A wheel burst over the view's centre: 30 steps of +0.1 zoom, crossing a whole tile level, a
// frame's time apart.
void BM_WheelZoom30Steps(benchmark::State& state) {
  Scene& s = scene();
  const Camera start = s.fitted();
  for (int i = 0; i <= 30; ++i) s.warm(Camera{start.centre, start.zoom + 0.1 * i, 0.0});
  std::vector<std::pair<double, double>> times;
  const QPointF centre = s.centre();
  for (auto _ : state) {
    s.view.setCamera(start);
    s.tickAndRender();
    for (int i = 1; i <= 30; ++i) {
      const FrameTimer timer;
      QWheelEvent event(centre, s.view.mapToGlobal(centre), QPoint(0, 20), QPoint(0, 120), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
      QCoreApplication::sendEvent(&s.view, &event);
      s.tickAndRender();
      times.push_back(timer.elapsedMs());
    }
    // The burst settles.
    for (int frame = 0; frame < 20; ++frame) s.tickAndRender();
  }
  report(state, s.vertices, times);
  state.counters["zoom_end"] = s.view.camera().zoom;
  state.counters["zoom_start"] = start.zoom;
}
BENCHMARK(BM_WheelZoom30Steps)->Iterations(5)->Unit(benchmark::kMillisecond);

// The render job at the fitted zoom, from taking the layers' snapshots to the finished image, on
// the wall clock: the UI thread does not wait for it, the screen does.
void vectorRenders(benchmark::State& state, Scene& s) {
  const Camera camera = s.fitted();
  const qreal dpr = s.view.devicePixelRatioF();
  QObject receiver;
  VectorRenderer renderer(&receiver, [](VectorRender) {});
  std::vector<std::pair<double, double>> times;
  for (auto _ : state) {
    const FrameTimer timer;
    VectorScene scene = VectorCache::sceneFor(MapTransform(camera, QSizeF(s.size)), dpr);
    scene.layers = {s.municipalities->snapshot(), s.mask->snapshot()};
    renderer.request(std::move(scene));
    VectorRenderer::pool().waitForDone();
    times.push_back(timer.elapsedMs());
    // The result is let go of, as a view lets go of the image it replaces.
    QCoreApplication::sendPostedEvents();
  }
  report(state, s.vertices, times);
}

void BM_VectorRender(benchmark::State& state) { vectorRenders(state, scene()); }
BENCHMARK(BM_VectorRender)->Iterations(100)->Unit(benchmark::kMillisecond);

void BM_VectorRenderSplit16(benchmark::State& state) { vectorRenders(state, splitScene()); }
BENCHMARK(BM_VectorRenderSplit16)->Iterations(100)->Unit(benchmark::kMillisecond);

// A 2560x1600 screen at scale 2: run with QT_SCALE_FACTOR=2.
void BM_VectorRenderHighDensity(benchmark::State& state) {
  static Scene s(QSize(1280, 800), boundaryRings());
  if (s.view.devicePixelRatioF() != 2.0) {
    state.SkipWithError("needs a device pixel ratio of 2 (QT_SCALE_FACTOR=2)");
    return;
  }
  vectorRenders(state, s);
}
BENCHMARK(BM_VectorRenderHighDensity)->Iterations(100)->Unit(benchmark::kMillisecond);

// Shown, it goes before the application does.
std::unique_ptr<Scene> live;

Scene& liveScene() {
  if (!live) live = std::make_unique<Scene>(QSize(1920, 1080), boundaryRings(), true);
  return *live;
}

// Runs each step a frame apart on the event loop, then waits until the view has had nothing on its
// way for a quarter of a second, timing every busy stretch of the UI thread meanwhile.
void runLive(Scene& s, const std::vector<std::function<void()>>& steps, BusyStretches& busy) {
  runGesture(steps, MapView::kFrameMs, 15 * MapView::kFrameMs, [&s] { return s.view.vectorsPending(); }, busy);
}

// Lets the live scene come to rest at `camera` and size, outside any measurement.
void restLive(Scene& s, const Camera& camera) {
  s.view.setCamera(camera);
  BusyStretches ignored;
  runLive(s, {}, ignored);
}

// A wheel burst over the centre of a shown 1920x1080 view: 30 steps of +0.1 zoom a frame apart,
// crossing tile levels, with the render jobs landing as they finish. Counters: the longest busy
// stretch of the UI thread over the burst and until the view is at rest (max_ms), and the time from
// the burst settling to the end of the frame that shows it sharp (settled_to_sharp_ms).
void BM_LiveWheelZoom(benchmark::State& state) {
  Scene& s = liveScene();
  const Camera start = s.fitted();
  for (int i = 0; i <= 30; ++i) s.warm(Camera{start.centre, start.zoom + 0.1 * i, 0.0});
  const QPointF centre = s.centre();
  SlowestStretches slowest;
  std::vector<double> toSharp;
  BusyStretches busy;
  for (auto _ : state) {
    restLive(s, start);
    std::vector<std::function<void()>> steps;
    double settledAt = 0.0;
    std::vector<std::pair<double, bool>> paints;  // when, and whether no render job was on its way
    for (int i = 0; i < 30; ++i) {
      steps.push_back([&s, centre] {
        QWheelEvent event(centre, s.view.mapToGlobal(centre), QPoint(0, 20), QPoint(0, 20), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&s.view, &event);
      });
    }
    // Started after the view's own settle timer, with the same delay: fires just after it.
    steps.back() = [&, last = steps.back()] {
      last();
      QTimer::singleShot(GestureRouter::kWheelSettleMs, Qt::PreciseTimer, &s.view, [&] {
        settledAt = busy.nowMs();
      });
    };
    struct PaintWatch : QObject {
      std::function<void()> seen;
      bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) seen();
        return false;
      }
    } watch;
    watch.seen = [&] { paints.emplace_back(busy.nowMs(), !s.view.vectorsPending()); };
    s.view.installEventFilter(&watch);
    runLive(s, steps, busy);
    s.view.removeEventFilter(&watch);
    slowest.add(busy);
    // The first frame at rest whose vector image was rendered for the camera it shows.
    for (const auto& [at, current] : paints) {
      if (settledAt > 0.0 && at >= settledAt && current) {
        toSharp.push_back(busy.endOfStretchAt(at) - settledAt);
        break;
      }
    }
  }
  slowest.report(state);
  std::sort(toSharp.begin(), toSharp.end());
  state.counters["settled_to_sharp_ms"] = toSharp.empty() ? -1.0 : toSharp[toSharp.size() / 2];
  state.counters["settled_to_sharp_max_ms"] = toSharp.empty() ? -1.0 : toSharp.back();
  restLive(s, start);
}
BENCHMARK(BM_LiveWheelZoom)->Iterations(10)->Unit(benchmark::kMillisecond);

// A Ctrl+drag around the centre of a shown 1920x1080 view: 60 moves of 1.5 degrees a frame apart,
// then back to north up. Counter: the longest busy stretch of the UI thread (max_ms). Every frame
// draws the tiles and the vector image turned, which takes Qt's raster engine three to four times
// as long as drawing them scaled.
void BM_LiveRotation(benchmark::State& state) {
  Scene& s = liveScene();
  const Camera start = s.fitted();
  s.warm(start);
  const QPointF centre = s.centre();
  const auto at = [centre](int step) {
    const double angle = 1.5 * step * std::numbers::pi / 180.0;
    return centre + QPointF(300 * std::cos(angle), 300 * std::sin(angle));
  };
  const auto send = [&s](QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent event(type, pos, s.view.mapToGlobal(pos), button, buttons, Qt::ControlModifier);
    QCoreApplication::sendEvent(&s.view, &event);
  };
  SlowestStretches slowest;
  BusyStretches busy;
  for (auto _ : state) {
    restLive(s, start);
    std::vector<std::function<void()>> steps;
    steps.push_back([&] { send(QEvent::MouseButtonPress, at(0), Qt::LeftButton, Qt::LeftButton); });
    for (int k = 1; k <= 120; ++k) {
      const int step = k <= 60 ? k : 120 - k;
      steps.push_back([&, step] { send(QEvent::MouseMove, at(step), Qt::NoButton, Qt::LeftButton); });
    }
    steps.push_back([&] { send(QEvent::MouseButtonRelease, at(0), Qt::LeftButton, Qt::NoButton); });
    runLive(s, steps, busy);
    slowest.add(busy);
  }
  slowest.report(state);
  restLive(s, start);
}
BENCHMARK(BM_LiveRotation)->Iterations(5)->Unit(benchmark::kMillisecond);

// A shown 1920x1080 window dragged smaller by 10x6 pixels a frame for 30 frames, then back to
// 1920x1080 the same way. Counter: the longest busy stretch of the UI thread (max_ms).
void BM_LiveResize(benchmark::State& state) {
  Scene& s = liveScene();
  const Camera start = s.fitted();
  s.warm(start);
  SlowestStretches slowest;
  BusyStretches busy;
  for (auto _ : state) {
    s.view.resize(s.size);
    restLive(s, start);
    std::vector<std::function<void()>> steps;
    for (int i = 1; i <= 60; ++i) {
      const int k = i <= 30 ? i : 60 - i;
      steps.push_back([&s, k] { s.view.resize(s.size - QSize(10 * k, 6 * k)); });
    }
    runLive(s, steps, busy);
    slowest.add(busy);
  }
  slowest.report(state);
  s.view.resize(s.size);
  restLive(s, start);
}
BENCHMARK(BM_LiveResize)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Glib's event loop signals a wake only after the work it woke for: the busy stretches are
  // timed on Qt's own loop, which signals it before.
  setenv("QT_NO_GLIB", "1", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  live.reset();
  return 0;
}
