#include "ViewFixture.h"
#include "map/MapController.h"
#include "support/PaintedPixels.h"
#include "support/SettledView.h"

#include <QNetworkDiskCache>
#include <QPaintEvent>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Remembers the region of every paint event a widget gets.
class PaintRecorder : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) regions.append(static_cast<QPaintEvent*>(event)->region());
    return false;
  }
  QList<QRegion> regions;
};

std::shared_ptr<const Ring> square(double south, double west, double north, double east) {
  return std::make_shared<const Ring>(
      Ring{{south, west}, {north, west}, {north, east}, {south, east}, {south, west}});
}

PolygonDesc filled(std::shared_ptr<const Ring> ring, QColor colour,
                   std::vector<std::shared_ptr<const Ring>> holes = {}) {
  return {std::move(ring), std::move(holes), colour, true, Qt::white, 0.0, Qt::RoundCap, Qt::RoundJoin};
}

// A view whose paints may take time: while it paints, each reading of the clock is later.
class SlowPaints : public MapView {
 public:
  SlowPaints(TileSource source, QNetworkAccessManager* network, ManualClock& clock)
      : MapView(std::move(source), network, &clock), m_clock(clock) {}
  qint64 readingMs = 0;  // between two readings during a paint

 protected:
  void paintEvent(QPaintEvent* event) override {
    m_clock.setReadingCost(readingMs);
    MapView::paintEvent(event);
    m_clock.setReadingCost(0);
  }

 private:
  ManualClock& m_clock;
};

// A view that notes the clock's time at each of its paints.
class PaintTimes : public MapView {
 public:
  PaintTimes(TileSource source, QNetworkAccessManager* network, ManualClock& clock)
      : MapView(std::move(source), network, &clock), m_clock(clock) {}
  std::vector<qint64> times;

 protected:
  void paintEvent(QPaintEvent* event) override {
    times.push_back(m_clock.nowMs());
    MapView::paintEvent(event);
  }

 private:
  ManualClock& m_clock;
};

class MapViewTest : public ViewFixture {
 protected:
  // The view's polygons painted afresh by a new view at `camera`, without tiles.
  QImage freshImage(const Camera& camera) {
    MapView exact(TileSource{server.baseUrl() + "/404/{z}/{x}/{y}.png"}, &network, &clock);
    exact.resize(view->size());
    exact.setCamera(camera);
    exact.addPolygonLayer()->setPolygons(view->findChild<PolygonLayer*>()->polygons());
    return settledGrab(exact);
  }
  // Shows `shown` at 300x300 at the starting camera, once its tiles have arrived.
  testing::AssertionResult showLoaded(MapView& shown) {
    shown.resize(300, 300);
    shown.setCamera(start);
    shown.show();
    if (!QTest::qWaitForWindowExposed(&shown)) return testing::AssertionFailure() << "not exposed";
    if (!QTest::qWaitFor([&] { return shown.tileLayer()->loader().pendingCount() == 0; }, 5000)) {
      return testing::AssertionFailure() << "tiles still pending";
    }
    return testing::AssertionSuccess();
  }
};

}  // namespace

TEST_F(MapViewTest, TheInitialFitWaitsForTheSizeAndHappensOnce) {
  MapView fresh(TileSource{server.baseUrl() + "/ok/{z}/{x}/{y}.png"}, &network, &clock);
  const Padding padding{16, 90, 16, 16};
  fresh.setInitialFit(kTamaulipasBounds, padding);
  EXPECT_EQ(fresh.camera(), Camera{});
  fresh.resize(800, 600);
  fresh.grab();  // delivers the resize
  EXPECT_EQ(fresh.camera(), fitCamera(kTamaulipasBounds, padding, {800, 600}));
  fresh.resize(300, 300);
  fresh.grab();
  EXPECT_EQ(fresh.camera(), fitCamera(kTamaulipasBounds, padding, {800, 600}));
}

TEST_F(MapViewTest, TheControllerReadsAndFitsTheAttachedCamera) {
  MapController controller;
  EXPECT_FALSE(controller.camera().has_value());
  EXPECT_FALSE(controller.fitCamera(kTamaulipasBounds, {}));

  controller.attach(view.get());
  EXPECT_EQ(controller.camera(), start);
  const GeoBounds small = GeoBounds::fromCorners({23.0, -99.0}, {23.5, -98.6});
  EXPECT_TRUE(controller.fitCamera(small, {10, 20, 30, 40}));
  EXPECT_EQ(controller.camera(), fitCamera(small, {10, 20, 30, 40}, {400, 400}));

  const Camera fitted = *controller.camera();
  EXPECT_TRUE(controller.fitCamera({{std::nan(""), 0}, {1, 1}}, {}));
  EXPECT_EQ(controller.camera(), fitted);  // an invalid rectangle leaves the camera alone

  view.reset();
  EXPECT_FALSE(controller.camera().has_value());
}

TEST_F(MapViewTest, LayersAreDrawnBottomToTop) {
  PolygonLayer* below = view->addPolygonLayer();
  PolygonLayer* mask = view->addPolygonLayer();
  auto box = square(23.0, -99.0, 24.0, -98.0);
  below->setPolygons({filled(box, Qt::red)});
  auto world = std::make_shared<const Ring>(Ring{{90, -180}, {90, 180}, {-90, 180}, {-90, -180}});
  mask->setPolygons({filled(world, QColor(0, 0, 0, 102), {box})});
  view->markerLayer()->setMarker(MarkerDesc{{23.5, -98.5}, {20, 20}, [](QPainter& p, QRectF r) {
                                              p.fillRect(r, Qt::green);
                                            }});
  view->grab();
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->tileLayer()->loader().pendingCount() == 0; }, 5000));
  clock.advance(200);
  const QImage image = settledGrab(*view);
  const QPointF marker = transform().geoToScreen({23.5, -98.5});
  const QPointF inBox = transform().geoToScreen({23.2, -98.8});
  const QPointF outside = transform().geoToScreen({25.0, -97.0});
  EXPECT_EQ(image.pixel(marker.toPoint()), 0xFF00FF00);
  EXPECT_EQ(image.pixel(inBox.toPoint()), 0xFFFF0000);
  const QColor darkened = QColor::fromRgb(image.pixel(outside.toPoint()));
  EXPECT_NEAR(darkened.blue(), 0xC0 * 0.6, 2);  // the blue tile under 40 % black
  EXPECT_NEAR(darkened.red(), 0x40 * 0.6, 2);
}

TEST_F(MapViewTest, WithoutTilesTheBackgroundShows) {
  view->grab();
  EXPECT_EQ(view->grab().toImage().pixel(200, 200), MapView::kDefaultBackground);
  view->setBackgroundColor(QColor(0x12, 0x34, 0x56));
  EXPECT_EQ(view->grab().toImage().pixel(200, 200), 0xFF123456);
}

TEST_F(MapViewTest, TheAttributionSitsInTheBottomRightCorner) {
  const QImage image = view->grab().toImage();
  int dark = 0;
  for (int y = 380; y < 400; ++y) {
    for (int x = 250; x < 400; ++x) dark += qGray(image.pixel(x, y)) < 128;
  }
  EXPECT_GT(dark, 20);  // text strokes
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 150; ++x) ASSERT_EQ(image.pixel(x, y), MapView::kDefaultBackground);
  }
}

TEST_F(MapViewTest, UpdatingTheMarkerRepaintsOnlyItsBox) {
  int painted = 0;
  view->markerLayer()->setMarker(MarkerDesc{start.centre, {56, 56}, [&](QPainter& p, QRectF r) {
                                              ++painted;
                                              p.fillRect(r, Qt::green);
                                            }});
  view->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->tileLayer()->loader().pendingCount() == 0; }, 5000));
  clock.advance(200);
  QTest::qWait(20);

  PaintRecorder recorder;
  view->installEventFilter(&recorder);
  const int before = painted;
  view->markerLayer()->update();
  ASSERT_TRUE(QTest::qWaitFor([&] { return painted > before; }, 2000));
  ASSERT_FALSE(recorder.regions.isEmpty());
  const QRect box = QRect(172, 172, 56, 56).adjusted(-1, -1, 1, 1);
  for (const QRegion& region : recorder.regions) {
    EXPECT_TRUE(QRegion(box).contains(region.boundingRect())) << region.boundingRect().x();
  }
}

TEST_F(MapViewTest, DraggingShiftsThePaintedPolygonsInsteadOfRepaintingThem) {
  // A square larger than the view hides the tiles; a small one inside it shows where things are.
  view->addPolygonLayer()->setPolygons({filled(square(20, -102, 27, -95), Qt::red),
                                        filled(square(23.4, -98.6, 23.6, -98.4), Qt::blue)});
  settleVectors(*view);
  const qint64 renders = view->vectorRenderCount();

  QTest::mousePress(view.get(), Qt::LeftButton, {}, {200, 200});
  QTest::mouseMove(view.get(), {237, 188});
  const QImage moving = view->grab().toImage();
  EXPECT_EQ(view->vectorRenderCount(), renders);
  EXPECT_EQ(moving, freshImage(view->camera()));
  QTest::mouseRelease(view.get(), Qt::LeftButton, {}, {237, 188});
  settleVectors(*view);
  EXPECT_EQ(view->vectorRenderCount(), renders);

  struct Case {
    const char* name;
    Camera camera;
  };
  const Camera now = view->camera();
  for (const Case& c : {Case{"a shift off the pixel grid", MapTransform::placing(now.centre, {200.3, 200}, now.zoom, 0, {400, 400})},
                        Case{"another zoom", {now.centre, now.zoom + 0.01, 0}},
                        Case{"another rotation", {now.centre, now.zoom + 0.01, 5}}}) {
    SCOPED_TRACE(c.name);
    const qint64 before = view->vectorRenderCount();
    view->setCamera(c.camera);
    const QImage image = settledGrab(*view);
    EXPECT_EQ(view->vectorRenderCount(), before + 1);
    EXPECT_EQ(image, freshImage(c.camera));
  }
}

TEST_F(MapViewTest, WhileTheMapMovesWholeFramesComeAFramePeriodApartAndNoLater) {
  PaintTimes shown(TileSource{server.baseUrl() + "/404/{z}/{x}/{y}.png"}, &network, clock);
  shown.resize(300, 300);
  shown.setCamera(start);
  shown.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
  const auto pass = [&](int ms) {
    for (int i = 0; i < ms; ++i) {
      clock.advance(1, 1);
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents();
    }
  };
  pass(100);
  QPoint pos(150, 150);
  QTest::mousePress(&shown, Qt::LeftButton, {}, pos);
  pass(100);
  shown.times.clear();
  // Drag moves at uneven times: one just after a frame's time since the last whole frame, one
  // right after that.
  std::vector<qint64> moves;
  for (int gap : {0, 3, 14, 1, 9, 12, 2, 20, 5}) {
    pass(gap);
    pos += QPoint(6, 3);
    QTest::mouseMove(&shown, pos);
    moves.push_back(clock.nowMs());
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
  pass(3 * MapView::kFrameMs);
  const std::vector<qint64>& paints = shown.times;
  ASSERT_FALSE(paints.empty());
  for (size_t i = 1; i < paints.size(); ++i) EXPECT_GE(paints[i] - paints[i - 1], MapView::kFrameMs) << i;
  for (qint64 move : moves) {
    EXPECT_TRUE(std::any_of(paints.begin(), paints.end(),
                            [&](qint64 p) { return p >= move && p <= move + MapView::kFrameMs; }))
        << move;
  }
  QTest::mouseRelease(&shown, Qt::LeftButton, {}, pos);
}

TEST_F(MapViewTest, APanComingToRestOffThePixelGridSettlesOnItAndShiftsThePaintedPolygons) {
  view->addPolygonLayer()->setPolygons({filled(square(20, -102, 27, -95), Qt::red),
                                        filled(square(23.4, -98.6, 23.6, -98.4), Qt::blue)});
  const auto mouse = [&](QEvent::Type type, QPointF pos, Qt::MouseButtons buttons) {
    QMouseEvent event(type, pos, view->mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(view.get(), &event);
  };
  struct Case {
    const char* name;
    QPointF step;      // the pointer's move per 10 ms
    qint64 restMs;     // before letting go
    int imagesAhead;   // rendered on the way, past half the image's margin
  };
  for (const Case& c : {Case{"a drag held still before letting go", {7.3, -2.6}, 500, 0},
                        Case{"a fling", {23.7, 9.1}, 0, 1}}) {
    SCOPED_TRACE(c.name);
    view->setCamera(start);
    settleVectors(*view);
    const GeoPoint grabbed = transform().screenToGeo({200, 200});
    mouse(QEvent::MouseButtonPress, {200, 200}, Qt::LeftButton);
    QPointF pos(200, 200);
    for (int i = 0; i < 5; ++i) {
      clock.advance(10);
      pos += c.step;
      mouse(QEvent::MouseMove, pos, Qt::LeftButton);
      view->grab();
    }
    clock.advance(c.restMs);
    mouse(QEvent::MouseButtonRelease, pos, Qt::NoButton);
    const QPointF released = transform().geoToScreen(grabbed);
    const qint64 renders = view->vectorRenderCount();
    for (int frame = 0; frame < 200; ++frame) {
      clock.advance(MapView::kFrameMs);
      view->grab();
    }
    const QImage image = settledGrab(*view);
    EXPECT_EQ(view->vectorRenderCount(), renders + c.imagesAhead);
    EXPECT_EQ(image, freshImage(view->camera()));
    // Where the map was left, to a fraction of a pixel.
    const QPointF moved = transform().geoToScreen(grabbed) - released;
    if (c.restMs > 0) {
      EXPECT_LT(std::hypot(moved.x(), moved.y()), 0.75);
    }
  }
}

TEST_F(MapViewTest, RestylingSomePolygonsRepaintsOnlyTheirPartAndLooksAsAWholeRepaint) {
  // A grid of bordered squares sharing edges, with a hole in one, as neighbouring municipalities.
  std::vector<PolygonDesc> grid;
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) {
      const double south = 22.5 + row * 0.5, west = -99.5 + col * 0.5;
      PolygonDesc d = filled(square(south, west, south + 0.5, west + 0.5), QColor(40, 90, 200, 90));
      if (row == 1 && col == 1) d.holes = {square(south + 0.2, west + 0.2, south + 0.3, west + 0.3)};
      d.borderColor = QColor(20, 40, 90);
      d.borderWidth = 1.2;
      grid.push_back(std::move(d));
    }
  }
  // Without tiles, so that nothing but the restyles changes what the view shows.
  const TileSource noTiles{server.baseUrl() + "/404/{z}/{x}/{y}.png"};
  view = std::make_unique<MapView>(noTiles, &network, &clock);
  view->resize(400, 400);
  PolygonLayer* layer = view->addPolygonLayer();
  layer->setPolygons(grid);
  view->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
  const auto restyle = [](std::vector<PolygonDesc> polygons, size_t index, QColor colour, double width) {
    polygons[index].fillColor = colour;
    polygons[index].borderWidth = width;
    return polygons;
  };
  const auto exactImage = [&] {
    MapView exact(noTiles, &network, &clock);
    exact.resize(view->size());
    exact.setCamera(view->camera());
    exact.addPolygonLayer()->setPolygons(layer->polygons());
    return settledGrab(exact);
  };
  struct Case {
    const char* name;
    std::function<void()> before;  // how the view got where it is
  };
  for (const Case& c : {Case{"as placed", [] {}},
                        Case{"after a drag by whole pixels",
                             [&] {
                               QTest::mousePress(view.get(), Qt::LeftButton, {}, {200, 200});
                               QTest::mouseMove(view.get(), {170, 230});
                               QTest::mouseRelease(view.get(), Qt::LeftButton, {}, {170, 230});
                             }},
                        Case{"turned", [&] { view->setCamera({start.centre, start.zoom, 20}); }}}) {
    SCOPED_TRACE(c.name);
    view->setCamera(start);
    layer->setPolygons(grid);
    c.before();
    settleVectors(*view);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    const qint64 whole = view->vectorRenderCount();
    const qint64 partial = view->partialVectorRenderCount();
    // Hover one square, then move on to its neighbour: thicker border, other fill.
    for (size_t index : {5u, 6u}) {
      PaintRecorder paints;
      view->installEventFilter(&paints);
      layer->setPolygons(restyle(grid, index, QColor(230, 120, 20, 120), 3.0));
      landVectors();
      QCoreApplication::processEvents();
      view->removeEventFilter(&paints);
      ASSERT_FALSE(paints.regions.isEmpty());
      EXPECT_LT(paints.regions.last().boundingRect().width(), view->width() / 2);
      // Antialiasing of turned edges cut at other places may differ by a few levels.
      EXPECT_LE(maxChannelDifference(view->grab().toImage(), exactImage()), 6);
    }
    EXPECT_EQ(view->vectorRenderCount(), whole);
    EXPECT_EQ(view->partialVectorRenderCount(), partial + 2);
  }
}

TEST_F(MapViewTest, AnimatedZoomScalesThePaintedPolygonsAndEndsExact) {
  view->addPolygonLayer()->setPolygons({filled(square(20, -102, 27, -95), Qt::red)});
  settleVectors(*view);
  const qint64 renders = view->vectorRenderCount();
  QTest::mouseDClick(view.get(), Qt::LeftButton, {}, {150, 220});
  clock.advance(100);
  view->grab();
  EXPECT_EQ(view->vectorRenderCount(), renders);
  EXPECT_GT(view->camera().zoom, start.zoom);
  clock.advance(200);
  EXPECT_EQ(view->camera().zoom, start.zoom + 1.0);
  const QImage settled = settledGrab(*view);
  EXPECT_EQ(view->vectorRenderCount(), renders + 1);
  EXPECT_EQ(settled, freshImage(view->camera()));
}

TEST_F(MapViewTest, WheelBurstsScaleThePaintedPolygonsUntilTheyPause) {
  view->addPolygonLayer()->setPolygons({filled(square(20, -102, 27, -95), Qt::red)});
  settleVectors(*view);
  const qint64 renders = view->vectorRenderCount();
  for (int step = 0; step < 3; ++step) {
    QWheelEvent wheel({200, 200}, view->mapToGlobal(QPointF(200, 200)), {}, {0, 120}, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view.get(), &wheel);
    view->grab();
    clock.advance(40);
  }
  EXPECT_EQ(view->vectorRenderCount(), renders);
  clock.advance(GestureRouter::kWheelSettleMs);
  EXPECT_EQ(settledGrab(*view).pixel(200, 200), 0xFFFF0000);
  EXPECT_EQ(view->vectorRenderCount(), renders + 1);
}

TEST_F(MapViewTest, ATileFadeEndsFullyOpaqueWhateverTheFrameTiming) {
  // Clock steps between paints, from the paint that first shows the loaded tile.
  const std::vector<std::vector<int>> timings = {
      {30, 40, 27, 20}, {16, 16, 16, 16, 16, 17, 16}, {99, 2, 30}, {45, 52, 19}, {250}};
  for (const std::vector<int>& steps : timings) {
    SCOPED_TRACE(::testing::PrintToString(steps));
    MapView shown(TileSource{server.baseUrl() + "/ok/{z}/{x}/{y}.png"}, &network, &clock);
    ASSERT_TRUE(showLoaded(shown));
    paintedPixels(shown);
    for (int step : steps) {
      clock.advance(step);
      paintedPixels(shown);
    }
    EXPECT_EQ(paintedPixels(shown).pixel(150, 150), 0xFF4080C0);
  }
}

TEST_F(MapViewTest, ATileFadeEndingWhileAFrameIsPaintedGetsAFrameAtFullOpacity) {
  // A whole frame whose readings of the clock are 16 ms apart; the pause before it moves them
  // across the fade's end.
  for (int pause = MapView::kFrameMs; pause < TileLayer::kFadeMs; pause += 8) {
    SCOPED_TRACE(pause);
    SlowPaints shown(TileSource{server.baseUrl() + "/ok/{z}/{x}/{y}.png"}, &network, clock);
    ASSERT_TRUE(showLoaded(shown));
    paintedPixels(shown);
    clock.advance(pause);
    shown.readingMs = 16;
    paintedPixels(shown);
    shown.readingMs = 0;
    for (int frame = 0; frame < 8; ++frame) {
      clock.advance(MapView::kFrameMs);
      paintedPixels(shown);
    }
    EXPECT_EQ(paintedPixels(shown).pixel(150, 150), 0xFF4080C0);
  }
}

TEST_F(MapViewTest, ARestyleRepaintedInPartDuringATileFadeLeavesTheFadeToEndEverywhere) {
  struct Case {
    const char* name;
    std::vector<int> steps;  // clock steps, each followed by a paint
    size_t restyleAt;        // the step whose paint is the restyle's partial repaint
  };
  for (const Case& c : {Case{"in the middle of the fade", {30, 25, 16, 16, 40}, 1},
                        Case{"after its end, before the frame due", {41, 49, 12, 30}, 2},
                        Case{"after its end, uneven steps", {7, 88, 9, 3, 60}, 2}}) {
    SCOPED_TRACE(c.name);
    MapView shown(TileSource{server.baseUrl() + "/ok/{z}/{x}/{y}.png"}, &network, &clock);
    shown.resize(300, 300);
    shown.setCamera(start);
    const MapTransform placed(start, {300, 300});
    const GeoPoint corner = placed.screenToGeo({20, 60}), across = placed.screenToGeo({60, 20});
    const auto box = square(corner.latitude, corner.longitude, across.latitude, across.longitude);
    PolygonLayer* layer = shown.addPolygonLayer();
    layer->setPolygons({filled(box, Qt::red)});
    shown.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
    settleVectors(shown);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.tileLayer()->loader().pendingCount() == 0; }, 5000));
    paintedPixels(shown);
    const qint64 partial = shown.partialVectorRenderCount();
    for (size_t i = 0; i < c.steps.size(); ++i) {
      clock.advance(c.steps[i]);
      if (i == c.restyleAt) {
        layer->setPolygons({filled(box, Qt::blue)});
        landVectors();
      }
      paintedPixels(shown);
    }
    EXPECT_EQ(shown.partialVectorRenderCount(), partial + 1);
    const QImage shownPixels = paintedPixels(shown);
    EXPECT_EQ(shownPixels.pixel(40, 40), 0xFF0000FF);
    EXPECT_EQ(shownPixels.pixel(200, 200), 0xFF4080C0);
  }
}

TEST_F(MapViewTest, TilesFromAWarmDiskCacheEndTheirFadeFullyOpaque) {
  QTemporaryDir cacheFolder;
  ASSERT_TRUE(cacheFolder.isValid());
  server.setHandler([](const LoopbackHttpServer::Request&) {
    LoopbackHttpServer::Response response = LoopbackHttpServer::ok(LoopbackHttpServer::png());
    response.headers.append(std::pair<QByteArray, QByteArray>("Cache-Control", "max-age=3600"));
    return response;
  });
  const auto showFrom = [&](QNetworkAccessManager& cached) {
    auto* disk = new QNetworkDiskCache(&cached);
    disk->setCacheDirectory(cacheFolder.path());
    cached.setCache(disk);
    cached.setProxy(QNetworkProxy::NoProxy);
    // A path of their own: the fixture's view asks the same server for tiles too.
    auto shown = std::make_unique<MapView>(TileSource{server.baseUrl() + "/warm/{z}/{x}/{y}.png"},
                                           &cached, &clock);
    shown->resize(300, 300);
    shown->setCamera(start);
    shown->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(shown.get()));
    // Until its first paint the view has asked for nothing, so nothing is pending yet either.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          return !shown->tileLayer()->visibleTiles().empty() &&
                 shown->tileLayer()->loader().pendingCount() == 0;
        },
        5000));
    return shown;
  };
  {
    QNetworkAccessManager first;
    showFrom(first);
  }
  const auto warmRequests = [&] {
    return std::count_if(server.requests().begin(), server.requests().end(),
                         [](const LoopbackHttpServer::Request& r) { return r.path.startsWith("/warm/"); });
  };
  const auto requested = warmRequests();
  QNetworkAccessManager second;
  const std::unique_ptr<MapView> shown = showFrom(second);
  EXPECT_EQ(warmRequests(), requested) << "every tile came from the disk cache";
  paintedPixels(*shown);
  for (int step : {30, 40, 27, 20}) {
    clock.advance(step);
    paintedPixels(*shown);
  }
  EXPECT_EQ(paintedPixels(*shown).pixel(150, 150), 0xFF4080C0);
}
