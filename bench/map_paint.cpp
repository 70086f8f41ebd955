#include "map/MapView.h"

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <utility>
#include <memory>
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

// The screen's composition: tiles, 43+ municipality polygons, the world mask with every ring as
// a hole, and a marker; tiles come from memory only.
class Scene {
 public:
  Scene() : view(TileSource{QStringLiteral("http://127.0.0.1:9/{z}/{x}/{y}.png")}, &network, &clock) {
    view.resize(1920, 1080);
    const auto rings = boundaryRings();
    vertices = 0;
    std::vector<PolygonDesc> polygons;
    for (const auto& ring : rings) {
      vertices += ring->size();
      polygons.push_back({ring, {}, QColor(0xFF7E0707), true, Qt::white, 1.5, Qt::RoundCap, Qt::RoundJoin});
    }
    view.addPolygonLayer()->setPolygons(polygons);
    auto world = std::make_shared<const Ring>(Ring{{90, -180}, {90, 180}, {-90, 180}, {-90, -180}});
    view.addPolygonLayer()->setPolygons(
        {{world, rings, QColor(0, 0, 0, 102), true, Qt::black, 0.0, Qt::RoundCap, Qt::RoundJoin}});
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
  }

  Camera fitted() const { return fitCamera(kTamaulipasBounds, {16, 90, 16, 16}, QSizeF(1920, 1080)); }

  // Puts every tile this camera shows into the memory cache.
  void warm(const Camera& camera) {
    view.setCamera(camera);
    view.tileLayer()->updateView(view.mapTransform());
    for (const TileId& t : view.tileLayer()->visibleTiles()) {
      const int n = 1 << t.z;
      view.tileLayer()->cache().insert({t.z, ((t.x % n) + n) % n, t.y}, tile);
    }
  }

  // One whole frame as the widget paints it after the camera moved.
  std::pair<double, double> frameMs(const Camera& camera) {
    view.setCamera(camera);
    const FrameTimer timer;
    view.render(&target);
    return timer.elapsedMs();
  }

  QNetworkAccessManager network;
  SystemClock clock;
  MapView view;
  QImage tile;
  QImage target{1920, 1080, QImage::Format_RGB32};
  size_t vertices = 0;
};

Scene& scene() {
  static Scene s;
  return s;
}

void report(benchmark::State& state, const std::vector<std::pair<double, double>>& frames) {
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
  const auto& times = frames;
  state.counters["vertices"] = double(scene().vertices);
  state.counters["frames"] = double(times.size());
}

void frames(benchmark::State& state, Camera camera) {
  Scene& s = scene();
  s.warm(camera);
  std::vector<std::pair<double, double>> times;
  int flip = 0;
  for (auto _ : state) {
    // A zoom change far below a pixel, so every layer is painted afresh.
    Camera c = camera;
    c.zoom += (++flip % 2) * 1e-12;
    times.push_back(s.frameMs(c));
  }
  report(state, times);
}

void BM_FrameAtFittedZoom(benchmark::State& state) { frames(state, scene().fitted()); }
BENCHMARK(BM_FrameAtFittedZoom)->Iterations(200)->Unit(benchmark::kMillisecond);

void BM_FrameAtZoom12(benchmark::State& state) {
  frames(state, Camera{{23.74, -99.15}, 12.0, 0.0});
}
BENCHMARK(BM_FrameAtZoom12)->Iterations(200)->Unit(benchmark::kMillisecond);

// A mouse drag of 120 moves, each 8 pixels further west and 3 further north, one frame each.
void BM_Pan120Steps(benchmark::State& state) {
  Scene& s = scene();
  const Camera start = s.fitted();
  for (int i = 0; i < 120; ++i) {
    s.warm(MapTransform::placing(start.centre, QPointF(960 - 8.0 * i, 540 - 3.0 * i), start.zoom,
                                 0.0, QSizeF(1920, 1080)));
  }
  std::vector<std::pair<double, double>> times;
  const qint64 rendersBefore = s.view.vectorRenderCount();
  const auto mouse = [&](QEvent::Type type, QPointF pos, Qt::MouseButtons buttons) {
    QMouseEvent event(type, pos, s.view.mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&s.view, &event);
  };
  for (auto _ : state) {
    s.view.setCamera(start);
    mouse(QEvent::MouseButtonPress, {960, 540}, Qt::LeftButton);
    for (int i = 1; i <= 120; ++i) {
      mouse(QEvent::MouseMove, {960 - 8.0 * i, 540 - 3.0 * i}, Qt::LeftButton);
      const FrameTimer timer;
      s.view.render(&s.target);
      times.push_back(timer.elapsedMs());
    }
    mouse(QEvent::MouseButtonRelease, {960 - 8.0 * 120, 540 - 3.0 * 120}, Qt::NoButton);
  }
  report(state, times);
  state.counters["vector_renders"] = double(s.view.vectorRenderCount() - rendersBefore);
}
BENCHMARK(BM_Pan120Steps)->Iterations(5)->Unit(benchmark::kMillisecond);

// A wheel burst over the view's centre: 30 steps of +0.1 zoom, crossing a whole tile level, one
// frame each.
void BM_WheelZoom30Steps(benchmark::State& state) {
  Scene& s = scene();
  const Camera start = s.fitted();
  for (int i = 0; i <= 30; ++i) s.warm(Camera{start.centre, start.zoom + 0.1 * i, 0.0});
  std::vector<std::pair<double, double>> times;
  const QPointF centre(960, 540);
  for (auto _ : state) {
    s.view.setCamera(start);
    s.view.render(&s.target);
    for (int i = 1; i <= 30; ++i) {
      QWheelEvent event(centre, s.view.mapToGlobal(centre), QPoint(0, 20), QPoint(0, 120), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
      QCoreApplication::sendEvent(&s.view, &event);
      const FrameTimer timer;
      s.view.render(&s.target);
      times.push_back(timer.elapsedMs());
    }
  }
  report(state, times);
  state.counters["zoom_end"] = s.view.camera().zoom;
  state.counters["zoom_start"] = start.zoom;
}
BENCHMARK(BM_WheelZoom30Steps)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
