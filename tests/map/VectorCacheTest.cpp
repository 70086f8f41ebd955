#include "BoundaryRings.h"
#include "ViewFixture.h"
#include "support/PaintedPixels.h"

#include <QTest>

#include <algorithm>
#include <cmath>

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
};

}  // namespace

TEST(VectorCache, AMarginRefilledStripByStripEndsAsOneWholePainting) {
  const Boundaries data;
  ASSERT_FALSE(data.rings.empty());
  PolygonLayer municipalities, mask;
  municipalities.setPolygons(data.municipalities(1.5));
  mask.setPolygons(data.mask());
  const std::vector<MapLayer*> layers{&municipalities, &mask};
  struct Case {
    const char* name;
    Camera camera;
    qreal pixelRatio;
  };
  for (const Case& c : {Case{"fitted", kFitted, 1.0}, Case{"turned", {kFitted.centre, 7.3, 25.0}, 1.0},
                        Case{"high density", kFitted, 2.0}}) {
    SCOPED_TRACE(c.name);
    VectorCache cache;
    QImage frame((QSizeF(300, 200) * c.pixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(c.pixelRatio);
    {
      QPainter painter(&frame);
      cache.paint(painter, MapTransform(c.camera, QSizeF(300, 200)), layers, false);
    }
    EXPECT_FALSE(cache.isComplete());
    int steps = 0;
    while (cache.refill(layers)) ++steps;
    EXPECT_GT(steps, 1);
    ASSERT_TRUE(cache.isComplete());

    const QSizeF wide(300 + 2 * VectorCache::kMargin, 200 + 2 * VectorCache::kMargin);
    QImage whole((wide * c.pixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    whole.setDevicePixelRatio(c.pixelRatio);
    whole.fill(Qt::transparent);
    {
      QPainter painter(&whole);
      for (MapLayer* layer : layers) layer->paint(painter, MapTransform(c.camera, wide));
    }
    EXPECT_EQ(cache.image().size(), whole.size());
    EXPECT_EQ(cache.image(), whole);
  }
}

TEST_F(VectorCacheTest, PanningPastTheMarginMovesTheImageAlongAsAFreshViewDrawsIt) {
  const Boundaries data;
  view = tilelessView();
  view->addPolygonLayer()->setPolygons(data.municipalities(1.5));
  view->setCamera(kFitted);
  view->grab();
  clock.advance(1000);  // frames without a move fill in the margin
  const qint64 renders = view->vectorRenderCount();
  QTest::mousePress(view.get(), Qt::LeftButton, {}, {200, 200});
  for (int step = 1; step <= 34; ++step) {
    clock.advance(MapView::kFrameMs);
    QTest::mouseMove(view.get(), {200 - 10 * step, 200 + 3 * step});
    view->grab();
  }
  clock.advance(500);
  QTest::mouseRelease(view.get(), Qt::LeftButton, {}, {-140, 302});
  const QImage panned = view->grab().toImage();
  EXPECT_EQ(view->vectorRenderCount(), renders);

  const auto fresh = tilelessView();
  fresh->setCamera(view->camera());
  fresh->addPolygonLayer()->setPolygons(data.municipalities(1.5));
  // Strips painted before and after the move are cut into bands at other rows.
  EXPECT_LE(maxChannelDifference(panned, fresh->grab().toImage()), 2);
}

TEST_F(VectorCacheTest, ADragAtASteadyPaceFindsTheMarginAheadFilledIn) {
  const Boundaries data;
  view = tilelessView();
  view->addPolygonLayer()->setPolygons(data.municipalities(1.5));
  view->addPolygonLayer()->setPolygons(data.mask());
  view->setCamera(kFitted);
  view->grab();
  clock.advance(1000);
  const qint64 renders = view->vectorRenderCount();
  const qint64 partial = view->partialVectorRenderCount();
  // Twice across the margin, one frame per 8-pixel step: no frame paints the layers itself.
  QTest::mousePress(view.get(), Qt::LeftButton, {}, {200, 200});
  for (int step = 1; step <= 70; ++step) {
    clock.advance(MapView::kFrameMs);
    QTest::mouseMove(view.get(), {200 - 8 * step, 200 - 3 * step});
    view->grab();
  }
  EXPECT_EQ(view->vectorRenderCount(), renders);
  EXPECT_EQ(view->partialVectorRenderCount(), partial);
  QTest::mouseRelease(view.get(), Qt::LeftButton, {}, {-360, -10});
}

TEST_F(VectorCacheTest, ARestyledMunicipalityLooksAsInAFreshView) {
  const Boundaries data;
  view = tilelessView();
  PolygonLayer* municipalities = view->addPolygonLayer();
  municipalities->setPolygons(data.municipalities(1.5));
  view->addPolygonLayer()->setPolygons(data.mask());
  view->setCamera(kFitted);
  view->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
  view->grab();
  for (size_t index : {size_t(3), size_t(4), data.rings.size() - 1}) {
    SCOPED_TRACE(index);
    std::vector<PolygonDesc> hovered = data.municipalities(1.5);
    hovered[index].fillColor = QColor(0x68, 0x0C, 0x0C, 230);
    hovered[index].borderColor = QColor(0xFF751010);
    hovered[index].borderWidth = 2.5;
    const qint64 partial = view->partialVectorRenderCount();
    municipalities->setPolygons(hovered);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->partialVectorRenderCount(), partial + 1);
    const auto fresh = tilelessView();
    fresh->setCamera(view->camera());
    fresh->addPolygonLayer()->setPolygons(hovered);
    fresh->addPolygonLayer()->setPolygons(data.mask());
    EXPECT_EQ(view->grab().toImage(), fresh->grab().toImage());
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
    const QImage image = view->grab().toImage();
    int most = 0;
    for (int y = 0; y < image.height() - 40; ++y) {  // above the attribution
      for (int x = 0; x < image.width(); ++x) most = std::max(most, qGreen(image.pixel(x, y)));
    }
    EXPECT_LE(most, 156);
  }
}
