#include "BoundaryRings.h"
#include "ViewFixture.h"
#include "map/SharedBorders.h"
#include "support/PaintedPixels.h"
#include "support/SettledView.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// The municipalities as the screen draws them, and the mask over everything else.
struct Boundaries {
  std::vector<std::shared_ptr<const Ring>> rings = loadBoundaryRings();

  std::vector<PolygonDesc> municipalities(double border) const {
    std::vector<PolygonDesc> polygons;
    for (const auto& ring : rings) {
      polygons.push_back({ring, {}, QColor(0xFF7E0707), true, Qt::white, border, Qt::RoundCap, Qt::RoundJoin});
    }
    return polygons;
  }
  std::vector<PolygonDesc> mask() const {
    auto world = std::make_shared<const Ring>(Ring{{90, -180}, {90, 180}, {-90, 180}, {-90, -180}});
    return {{world, rings, QColor(0, 0, 0, 102), true, Qt::transparent, 0.0, Qt::RoundCap, Qt::RoundJoin}};
  }
};

const Camera kFitted{{24.2, -98.6}, 6.6, 0.0};

// A red square 0.8 degrees across about the fixture's starting centre.
std::vector<PolygonDesc> redSquare() {
  auto ring = std::make_shared<const Ring>(Ring{{23.1, -98.9}, {23.9, -98.9}, {23.9, -98.1}, {23.1, -98.1}, {23.1, -98.9}});
  return {{ring, {}, Qt::red, true, Qt::transparent, 0.0, Qt::RoundCap, Qt::RoundJoin}};
}

class VectorCacheTest : public ViewFixture {
 protected:
  // A view whose tiles all fail, so that only its layers and background show.
  std::unique_ptr<MapView> tilelessView() {
    auto made = std::make_unique<MapView>(TileSource{server.baseUrl() + "/404/{z}/{x}/{y}.png"},
                                          &network, &clock);
    made->resize(400, 400);
    made->grab();
    return made;
  }
  // A tileless view on green showing the red square at `camera`, its image landed.
  std::unique_ptr<MapView> squareView(const Camera& camera) {
    auto made = tilelessView();
    made->setBackgroundColor(Qt::green);
    made->addPolygonLayer()->setPolygons(redSquare());
    made->setCamera(camera);
    settleVectors(*made);
    return made;
  }
};

}  // namespace

// Renders `scene` on the render thread and waits for what lands.
VectorRender renderNow(VectorScene scene) {
  QObject receiver;
  std::optional<VectorRender> landed;
  VectorRenderer renderer(&receiver, [&](VectorRender render) { landed = std::move(render); });
  renderer.request(std::move(scene));
  while (!landed) landVectors();
  return std::move(*landed);
}

TEST(VectorCache, AJobPaintsTheLayersAsThisThreadDoesAndItsPartsMatchTheWhole) {
  const Boundaries data;
  ASSERT_FALSE(data.rings.empty());
  PolygonLayer municipalities, mask;
  municipalities.setPolygons(data.municipalities(1.5));
  mask.setPolygons(data.mask());
  struct Case {
    const char* name;
    Camera camera;
    qreal pixelRatio;
  };
  for (const Case& c : {Case{"fitted", kFitted, 1.0}, Case{"turned", {kFitted.centre, 7.3, 25.0}, 1.0},
                        Case{"high density", kFitted, 2.0}}) {
    SCOPED_TRACE(c.name);
    const QSizeF wide(300 + 2 * VectorCache::kMargin, 200 + 2 * VectorCache::kMargin);
    QImage here((wide * c.pixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    here.setDevicePixelRatio(c.pixelRatio);
    here.fill(Qt::transparent);
    {
      QPainter painter(&here);
      for (PolygonLayer* layer : {&municipalities, &mask}) layer->paint(painter, MapTransform(c.camera, wide));
    }
    VectorScene scene = VectorCache::sceneFor(MapTransform(c.camera, {300, 200}), c.pixelRatio);
    scene.layers = {municipalities.snapshot(), mask.snapshot()};
    const VectorRender whole = renderNow(scene);
    EXPECT_EQ(whole.image, here);

    scene.parts = {QRect(300, 280, 90, 70), QRect(0, 0, 40, 30), QRect(500, 400, 312, 312)};
    const VectorRender parts = renderNow(scene);
    ASSERT_EQ(parts.parts.size(), scene.parts.size());
    for (const auto& [pixels, image] : parts.parts) {
      SCOPED_TRACE(pixels.x());
      EXPECT_EQ(pixels.size(), image.size());
      EXPECT_EQ(image, here.copy(pixels));
    }
  }
}

TEST_F(VectorCacheTest, PanningPastTheMarginRendersAheadAndEndsAsAFreshViewDrawsIt) {
  const Boundaries data;
  view = tilelessView();
  view->addPolygonLayer()->setPolygons(data.municipalities(1.5));
  view->addPolygonLayer()->setPolygons(data.mask());
  view->setCamera(kFitted);
  settleVectors(*view);
  const qint64 renders = view->vectorRenderCount();
  // Across the margin, one frame per 10-pixel step, the frames letting what was rendered land.
  QTest::mousePress(view.get(), Qt::LeftButton, {}, {200, 200});
  for (int step = 1; step <= 34; ++step) {
    clock.advance(MapView::kFrameMs);
    QTest::mouseMove(view.get(), {200 - 10 * step, 200 + 3 * step});
    view->grab();
    landVectors();
  }
  EXPECT_GT(view->vectorRenderCount(), renders);
  clock.advance(500);
  QTest::mouseRelease(view.get(), Qt::LeftButton, {}, {-140, 302});
  const QImage panned = settledGrab(*view);

  const auto fresh = tilelessView();
  fresh->setCamera(view->camera());
  fresh->addPolygonLayer()->setPolygons(data.municipalities(1.5));
  fresh->addPolygonLayer()->setPolygons(data.mask());
  EXPECT_EQ(panned, settledGrab(*fresh));
}

TEST_F(VectorCacheTest, WhileAJobRunsTheFrameShowsThePreviousImageScaledThenTheNewOne) {
  // 18 pixels either side of the centre at zoom 6, 36 at zoom 7.
  view = squareView(start);
  const qint64 renders = view->vectorRenderCount();
  const QPoint beyond(228, 200);  // outside the square at zoom 6, inside at zoom 7
  ASSERT_EQ(view->grab().toImage().pixel(beyond), 0xFF00FF00);
  const Camera closer{start.centre, 7.0, 0.0};
  {
    RenderGate gate;
    view->setCamera(closer);
    const QImage waiting = view->grab().toImage();
    EXPECT_EQ(waiting.pixel(beyond), 0xFFFF0000);
    EXPECT_EQ(view->vectorRenderCount(), renders);
    EXPECT_TRUE(view->vectorsPending());
  }
  const QImage landed = settledGrab(*view);
  EXPECT_EQ(view->vectorRenderCount(), renders + 1);
  EXPECT_EQ(landed, settledGrab(*squareView(closer)));
}

TEST_F(VectorCacheTest, AStaleJobsImageIsNeverShownAndARestyleDuringAJobShowsWithTheJobAfter) {
  view = squareView(start);
  PolygonLayer* layer = view->findChild<PolygonLayer*>();
  const qint64 renders = view->vectorRenderCount();
  const QPoint beyond(228, 200);
  // The job for the new zoom finishes, but before it lands a hover restyle asks for another.
  view->setCamera({start.centre, 7.0, 0.0});
  view->grab();
  VectorRenderer::pool().waitForDone();
  RenderGate gate;
  std::vector<PolygonDesc> hovered = redSquare();
  hovered[0].fillColor = Qt::blue;
  layer->setPolygons(hovered);
  const QImage before = view->grab().toImage();
  QCoreApplication::sendPostedEvents();  // the stale job's image
  EXPECT_EQ(view->vectorRenderCount(), renders);
  const QImage after = view->grab().toImage();
  EXPECT_EQ(after, before);
  EXPECT_EQ(after.pixel(beyond), 0xFFFF0000);  // the image from before the zoom, scaled
  gate.release();
  landVectors();
  EXPECT_EQ(view->vectorRenderCount(), renders + 1);
  EXPECT_EQ(view->grab().toImage().pixel(beyond), 0xFF0000FF);
}

// Ring by ring, and ranked along their arcs as the screen has them, where a restyle changes who
// strokes the borders it shares.
TEST_F(VectorCacheTest, ARestyledMunicipalityLooksAsInAFreshView) {
  const Boundaries data;
  const SharedBorders borders = SharedBorders::of(data.rings);
  for (const bool alongArcs : {false, true}) {
    SCOPED_TRACE(alongArcs ? "along arcs" : "ring by ring");
    view = tilelessView();
    if (alongArcs) view->adoptProjectedRings(borders.rings);
    PolygonLayer* municipalities = view->addPolygonLayer();
    municipalities->setPolygons(data.municipalities(1.5));
    view->addPolygonLayer()->setPolygons(data.mask());
    view->setCamera(kFitted);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    settleVectors(*view);
    for (size_t index : {size_t(3), size_t(4), data.rings.size() - 1}) {
      SCOPED_TRACE(index);
      std::vector<PolygonDesc> hovered = data.municipalities(1.5);
      hovered[index].fillColor = QColor(0x68, 0x0C, 0x0C, 230);
      hovered[index].borderColor = QColor(0xFF751010);
      hovered[index].borderWidth = 2.5;
      const qint64 partial = view->partialVectorRenderCount();
      municipalities->setPolygons(hovered);
      landVectors();
      QCoreApplication::processEvents();
      EXPECT_EQ(view->partialVectorRenderCount(), partial + 1);
      const auto fresh = tilelessView();
      if (alongArcs) fresh->adoptProjectedRings(borders.rings);
      fresh->setCamera(view->camera());
      fresh->addPolygonLayer()->setPolygons(hovered);
      fresh->addPolygonLayer()->setPolygons(data.mask());
      EXPECT_EQ(view->grab().toImage(), settledGrab(*fresh));
    }
  }
}

TEST_F(VectorCacheTest, NoBackgroundShowsBetweenTheMunicipalitiesAndTheMask) {
  const Boundaries data;
  view = tilelessView();
  view->setBackgroundColor(QColor(0, 255, 0));
  view->addPolygonLayer()->setPolygons(data.municipalities(0.0));
  view->addPolygonLayer()->setPolygons(data.mask());
  // Red municipalities leave no green; the mask leaves 60 % of it. Where a municipality's edge
  // and its hole in the mask part, more would show through.
  for (const Camera& camera : {kFitted, Camera{kFitted.centre, 5.0, 0.0}, Camera{{23.74, -99.15}, 9.5, 0.0},
                               Camera{{23.74, -99.15}, 16.0, 0.0}}) {
    SCOPED_TRACE(camera.zoom);
    view->setCamera(camera);
    const QImage image = settledGrab(*view);
    int most = 0;
    for (int y = 0; y < image.height() - 40; ++y) {  // above the attribution
      for (int x = 0; x < image.width(); ++x) most = std::max(most, qGreen(image.pixel(x, y)));
    }
    EXPECT_LE(most, 156);
  }
}
