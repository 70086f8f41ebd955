#include "geo/Mercator.h"
#include "map/Camera.h"
#include "map/MapTransform.h"

#include <gtest/gtest.h>

#include <QPolygonF>
#include <QRectF>

#include <cmath>
#include <limits>

namespace {

struct FitCase {
  const char* name;
  GeoBounds bounds;
  Padding padding;
  QSizeF view;
  double rotation;
};

// Where the fitted rectangle lands on screen, as the bounding box of its four corners.
QRectF screenExtent(const Camera& camera, const GeoBounds& b, QSizeF view) {
  const MapTransform t(camera, view);
  QPolygonF corners;
  for (GeoPoint p : {b.southWest, b.northEast, GeoPoint{b.south(), b.east()},
                     GeoPoint{b.north(), b.west()}}) {
    corners << t.geoToScreen(p);
  }
  return corners.boundingRect();
}

}  // namespace

TEST(CameraFit, TheRectangleFillsThePaddedAreaAndIsCentredInIt) {
  const GeoBounds mx = GeoBounds::fromCorners({14.5, -118.4}, {32.7, -86.7});
  for (const FitCase& c : {
           FitCase{"state, screen padding", kTamaulipasBounds, {16, 90, 16, 16}, {800, 600}, 0},
           FitCase{"state, no padding", kTamaulipasBounds, {}, {1920, 1080}, 0},
           FitCase{"state, tall view", kTamaulipasBounds, {16, 90, 16, 16}, {300, 900}, 0},
           FitCase{"lopsided padding", mx, {200, 10, 5, 300}, {1000, 800}, 0},
           FitCase{"tiny rectangle, deep zoom", GeoBounds::fromCorners({23.7, -99.15}, {23.7001, -99.1499}),
                   {10, 10, 10, 10}, {640, 480}, 0},
           FitCase{"rotated a quarter", kTamaulipasBounds, {16, 90, 16, 16}, {800, 600}, 90},
           FitCase{"rotated 30 degrees", mx, {40, 20, 10, 60}, {900, 700}, 30},
       }) {
    SCOPED_TRACE(c.name);
    const Camera camera = fitCamera(c.bounds, c.padding, c.view, c.rotation);
    EXPECT_GT(camera.zoom, 0.0);
    EXPECT_EQ(camera.rotation, c.rotation);
    const QRectF area(c.padding.left, c.padding.top, c.view.width() - c.padding.left - c.padding.right,
                      c.view.height() - c.padding.top - c.padding.bottom);
    const QRectF placed = screenExtent(camera, c.bounds, c.view);
    EXPECT_NEAR(placed.center().x(), area.center().x(), 1e-6);
    EXPECT_NEAR(placed.center().y(), area.center().y(), 1e-6);
    EXPECT_LE(placed.width(), area.width() + 1e-6);
    EXPECT_LE(placed.height(), area.height() + 1e-6);
    // Largest such zoom: one side touches the padded area exactly.
    EXPECT_NEAR(std::max(placed.width() / area.width(), placed.height() / area.height()), 1.0, 1e-9);
  }
}

TEST(CameraFit, ZoomIsNotRounded) {
  const Camera camera = fitCamera(kTamaulipasBounds, {16, 90, 16, 16}, {800, 600});
  const WorldPoint sw = mercatorProject(kTamaulipasBounds.southWest, 0);
  const WorldPoint ne = mercatorProject(kTamaulipasBounds.northEast, 0);
  const double expected = std::log2(std::min(768.0 / (ne.x - sw.x), 494.0 / (sw.y - ne.y)));
  EXPECT_DOUBLE_EQ(camera.zoom, expected);
  EXPECT_NE(camera.zoom, std::round(camera.zoom));
}

TEST(CameraFit, ZoomStaysAtZeroWhenNothingFitsOrTheRectangleIsLarger) {
  struct Case {
    const char* name;
    GeoBounds bounds;
    Padding padding;
    QSizeF view;
  };
  for (const Case& c : {
           Case{"width equals padding", kTamaulipasBounds, {16, 90, 16, 16}, {32, 600}},
           Case{"height equals padding", kTamaulipasBounds, {16, 90, 16, 16}, {800, 106}},
           Case{"padding exceeds view", kTamaulipasBounds, {500, 0, 500, 0}, {800, 600}},
           Case{"empty view", kTamaulipasBounds, {}, {0, 0}},
           Case{"whole world in a small view", GeoBounds::world(), {}, {200, 150}},
       }) {
    SCOPED_TRACE(c.name);
    const Camera camera = fitCamera(c.bounds, c.padding, c.view);
    EXPECT_EQ(camera.zoom, 0.0);
    EXPECT_TRUE(std::isfinite(camera.centre.latitude));
    EXPECT_TRUE(std::isfinite(camera.centre.longitude));
  }
}

TEST(CameraFit, DegenerateAndInvalidRectanglesGiveDefinedCameras) {
  const GeoPoint p{23.74, -99.14};
  const Camera point = fitCamera(GeoBounds::fromCorners(p, p), {}, {400, 400});
  EXPECT_EQ(point.zoom, kPointFitZoom);
  EXPECT_NEAR(point.centre.latitude, p.latitude, 1e-9);
  EXPECT_NEAR(point.centre.longitude, p.longitude, 1e-9);

  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Camera invalid = fitCamera({{nan, 0}, {1, 1}}, {}, {400, 400});
  EXPECT_EQ(invalid, Camera{});
}

TEST(CameraFit, CentreStaysWithinTheProjectionLimit) {
  const Camera camera = fitCamera(GeoBounds::fromCorners({89, -10}, {90, 10}), {}, {400, 400});
  EXPECT_LE(camera.centre.latitude, kMercatorMaxLatitude);
}
