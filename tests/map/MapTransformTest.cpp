#include "geo/Mercator.h"
#include "map/MapTransform.h"

#include <gtest/gtest.h>

#include <cmath>

// The view places points exactly where geo/ projects them, so pointer offsets added to the
// projected camera centre land on the same geographic points.
TEST(MapTransform, AgreesWithTheProjectionAtWholeAndFractionalZooms) {
  const QSizeF view(1024, 768);
  const GeoPoint centre{23.74, -98.9};
  for (double zoom : {0.0, 1.0, 3.0, 6.62, 7.5, 12.0, 12.25, 19.0, 21.8}) {
    SCOPED_TRACE(zoom);
    const MapTransform t({centre, zoom, 0.0}, view);
    const WorldPoint c = mercatorProject(centre, zoom);
    for (GeoPoint p : {GeoPoint{22.2, -100.1}, GeoPoint{27.6, -97.1}, GeoPoint{0, 0},
                       GeoPoint{-85.0, 179.0}, GeoPoint{85.05, -179.9}}) {
      const WorldPoint w = mercatorProject(p, zoom);
      const QPointF s = t.geoToScreen(p);
      const double tolerance = 1e-9 * std::max(1.0, mercatorScale(zoom) / 256.0);
      EXPECT_NEAR(s.x(), w.x - c.x + 512.0, tolerance);
      EXPECT_NEAR(s.y(), w.y - c.y + 384.0, tolerance);
    }
    for (QPointF offset : {QPointF(0, 0), QPointF(300.5, -120.25), QPointF(-512, 384)}) {
      const GeoPoint viaView = t.screenToGeo(QPointF(512, 384) + offset);
      const GeoPoint viaGeo = mercatorUnproject({c.x + offset.x(), c.y + offset.y()}, zoom);
      EXPECT_NEAR(viaView.latitude, viaGeo.latitude, 1e-9);
      EXPECT_NEAR(viaView.longitude, viaGeo.longitude, 1e-9);
    }
  }
}

TEST(MapTransform, LatitudesBeyondTheLimitAreDrawnAtIt) {
  const MapTransform t({{0, 0}, 2.0, 0.0}, QSizeF(1024, 1024));
  EXPECT_NEAR(t.geoToScreen({90, 0}).y(), t.geoToScreen({kMercatorMaxLatitude, 0}).y(), 1e-9);
  EXPECT_NEAR(t.geoToScreen({-90, 0}).y(), t.geoToScreen({-kMercatorMaxLatitude, 0}).y(), 1e-9);
  EXPECT_NEAR(t.geoToScreen({90, 0}).y(), 0.0, 1e-6);
}

TEST(MapTransform, RotationTurnsTheWorldClockwiseAboutTheViewCentre) {
  const QSizeF view(400, 400);
  const GeoPoint centre{10, 20};
  struct Case {
    double rotation;
    QPointF eastDirection;  // where a point due east of the centre appears, relative to it
  };
  for (const Case& c : {Case{0, {1, 0}}, Case{90, {0, 1}}, Case{180, {-1, 0}}, Case{-90, {0, -1}}}) {
    SCOPED_TRACE(c.rotation);
    const MapTransform t({centre, 5.0, c.rotation}, view);
    const QPointF d = t.geoToScreen({10, 20.5}) - QPointF(200, 200);
    const double length = std::hypot(d.x(), d.y());
    EXPECT_NEAR(d.x() / length, c.eastDirection.x(), 1e-9);
    EXPECT_NEAR(d.y() / length, c.eastDirection.y(), 1e-9);
    const GeoPoint back = t.screenToGeo(t.geoToScreen({11, 19}));
    EXPECT_NEAR(back.latitude, 11, 1e-9);
    EXPECT_NEAR(back.longitude, 19, 1e-9);
  }
}

TEST(MapTransform, PlacingPutsThePointAtTheScreenPosition) {
  const QSizeF view(640, 480);
  for (double rotation : {0.0, 37.0}) {
    // Zooms at which the resulting centre lies within the latitude limit.
    for (double zoom : {2.0, 4.3, 15.0}) {
      const GeoPoint p{23.0, -99.0};
      const Camera camera = MapTransform::placing(p, {100, 50}, zoom, rotation, view);
      EXPECT_EQ(camera.zoom, zoom);
      const QPointF s = MapTransform(camera, view).geoToScreen(p);
      EXPECT_NEAR(s.x(), 100, 1e-6);
      EXPECT_NEAR(s.y(), 50, 1e-6);
    }
  }
}
