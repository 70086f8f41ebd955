/*
 * Checks a polygon layer mostly by the pixels it paints. Geographic rings are wrapped with a style
 * into descriptions, handed to the layer through setPolygons, painted into a 400 x 400 image, and
 * sampled at points projected with the same camera. Rings travel as shared pointers, and their
 * identity matters: projection counts and change signals depend on whether the same ring object
 * comes back, not an equal one. Where single samples would not do, the whole image is compared
 * with one painted straight from the raw vertices, or with the layer painted in parts.
 */
#include "BoundaryRings.h"
#include "geo/Mercator.h"
#include "map/PolygonLayer.h"

#include <gtest/gtest.h>

#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace {

constexpr QRgb kPaper = 0xFFFFFFFF;

// Coordinates go latitude first, and the first corner is repeated to close the ring. Each call
// makes a new ring object, so a test about sharing must keep the pointer and pass it again.
std::shared_ptr<const Ring> square(double south, double west, double north, double east) {
  return std::make_shared<const Ring>(
      Ring{{south, west}, {north, west}, {north, east}, {south, east}, {south, west}});
}

// The radius is in degrees. The loop runs to i == vertices inclusive, so the last point falls back
// on the first and the ring holds vertices + 1 points.
std::shared_ptr<const Ring> circle(GeoPoint centre, double radius, int vertices) {
  Ring ring;
  for (int i = 0; i <= vertices; ++i) {
    const double a = 2.0 * std::numbers::pi * i / vertices;
    ring.push_back({centre.latitude + radius * std::sin(a), centre.longitude + radius * std::cos(a)});
  }
  return std::make_shared<const Ring>(std::move(ring));
}

// Border width 0.0 means no border, so the white border colour shows only once a test sets a
// width.
PolygonDesc fill(std::shared_ptr<const Ring> outline, QColor colour,
                 std::vector<std::shared_ptr<const Ring>> holes = {}) {
  return {std::move(outline), std::move(holes), colour, true, Qt::white, 0.0, Qt::RoundCap, Qt::RoundJoin};
}

// The layer drawn over white at the given camera, 400 x 400 pixels.
QImage draw(PolygonLayer& layer, Camera camera = {{0, 0}, 3.0, 0.0}) {
  QImage image(400, 400, QImage::Format_RGB32);
  image.fill(kPaper);
  QPainter painter(&image);
  layer.paint(painter, MapTransform(camera, image.size()));
  return image;
}

// The camera and the 400 x 400 size must match those given to draw(), or the sampled pixel belongs
// to another place on the map.
QPointF at(GeoPoint p, Camera camera = {{0, 0}, 3.0, 0.0}) {
  return MapTransform(camera, QSizeF(400, 400)).geoToScreen(p);
}

// Rounds to the nearest pixel, so exact colours can be expected only away from antialiased edges.
QRgb pixel(const QImage& image, QPointF p) { return image.pixel(p.toPoint()); }

}  // namespace

TEST(PolygonLayer, HolesAreCutByTheEvenOddRule) {
  PolygonLayer layer;
  // A hole, a hole nested in it (filled again) and a hole reaching outside the outline.
  layer.setPolygons({fill(square(-20, -20, 20, 20), Qt::red,
                          {square(-10, -10, 10, 10), square(-4, -4, 4, 4), square(-5, 15, 5, 30)})});
  const QImage image = draw(layer);
  struct Case {
    const char* where;
    GeoPoint point;
    QRgb expected;
  };
  // A point is filled when an odd number of rings contain it. {0, 0} lies in the outline and two
  // holes, 3 rings, so it is red; {7, 0} lies in 2 and stays paper; {0, 25} lies in the
  // overreaching hole alone, 1 ring, so it is red although outside the outline.
  for (const Case& c : {Case{"inside the outline", {15, -15}, 0xFFFF0000},
                        Case{"in the hole", {7, 0}, kPaper},
                        Case{"in the hole's hole", {0, 0}, 0xFFFF0000},
                        Case{"hole part inside the outline", {0, 17}, kPaper},
                        Case{"hole part outside the outline", {0, 25}, 0xFFFF0000},
                        Case{"outside everything", {30, -30}, kPaper}}) {
    EXPECT_EQ(pixel(image, at(c.point)), c.expected) << c.where;
  }
}

TEST(PolygonLayer, BordersFollowWidthColourAndFilledFlag) {
  struct Case {
    const char* name;
    bool filled;
    double width;
    QRgb atEdge;
    QRgb inside;
  };
  for (const Case& c : {Case{"filled, no border", true, 0.0, 0xFFFF0000, 0xFFFF0000},
                        Case{"filled with border", true, 6.0, 0xFF0000FF, 0xFFFF0000},
                        Case{"outline only", false, 6.0, 0xFF0000FF, kPaper}}) {
    SCOPED_TRACE(c.name);
    PolygonLayer layer;
    PolygonDesc d = fill(square(-20, -20, 20, 20), Qt::red);
    d.filled = c.filled;
    d.borderWidth = c.width;
    d.borderColor = Qt::blue;
    layer.setPolygons({d});
    const QImage image = draw(layer);
    const QPointF edge = at({0, -20});
    // One pixel east of the western edge is just inside the square. A 6 pixel border centred on
    // the edge reaches 3 pixels inwards and covers it; without a border the fill shows there.
    EXPECT_EQ(pixel(image, edge + QPointF(1, 0)), c.atEdge);
    EXPECT_EQ(pixel(image, at({0, 0})), c.inside);
  }
}

TEST(PolygonLayer, HoleRingsGetBordersToo) {
  PolygonLayer layer;
  PolygonDesc d = fill(square(-20, -20, 20, 20), Qt::red, {square(-10, -10, 10, 10)});
  d.borderWidth = 6.0;
  d.borderColor = Qt::blue;
  layer.setPolygons({d});
  EXPECT_EQ(pixel(draw(layer), at({0, -10})), 0xFF0000FF);
}

TEST(PolygonLayer, LatitudesBeyondTheLimitAreDrawnAtIt) {
  PolygonLayer layer;
  // Mercator runs to infinity at the poles, so latitude 90 has to be held at the limit. The ring
  // is also left open here, without its first corner repeated. With 388 of 400 rows taken, about 6
  // rows of paper remain above and below, enough for the samples 3 pixels outside.
  auto world = std::make_shared<const Ring>(Ring{{90, -180}, {90, 180}, {-90, 180}, {-90, -180}});
  layer.setPolygons({fill(world, Qt::black)});
  const Camera camera{{0, 0}, 0.6, 0.0};  // the world is 388 pixels tall: background around it
  const QImage image = draw(layer, camera);
  const QPointF top = at({kMercatorMaxLatitude, 0}, camera);
  EXPECT_EQ(pixel(image, top + QPointF(0, 2)), 0xFF000000);
  EXPECT_EQ(pixel(image, top - QPointF(0, 3)), kPaper);
  const QPointF bottom = at({-kMercatorMaxLatitude, 0}, camera);
  EXPECT_EQ(pixel(image, bottom - QPointF(0, 2)), 0xFF000000);
  EXPECT_EQ(pixel(image, bottom + QPointF(0, 3)), kPaper);
}

TEST(PolygonLayer, RingsProjectedAheadAreTakenAsTheyAre) {
  auto cache = std::make_shared<RingCache>();
  PolygonLayer layer(cache, nullptr);
  auto a = square(-20, -20, 20, 20);
  auto ahead = std::make_shared<ProjectedRing>(a);
  ahead->project();
  // Adopting has to come before setPolygons, which would otherwise find no projection for this
  // ring and make its own.
  cache->adopt({ahead});
  layer.setPolygons({fill(a, Qt::red)});
  EXPECT_EQ(layer.projectionCount(), 1) << "the ring projected ahead is not projected again";
  EXPECT_EQ(pixel(draw(layer), at({0, 0})), 0xFFFF0000);
  EXPECT_EQ(pixel(draw(layer), at({30, 30})), kPaper);

  // A ring known already keeps the projection in use.
  cache->adopt({std::make_shared<ProjectedRing>(a)});
  // The second ProjectedRing never had project() called, so a count still at 1 and a filled centre
  // show that it did not displace the first.
  layer.setPolygons({fill(a, Qt::blue)});
  EXPECT_EQ(layer.projectionCount(), 1);
  EXPECT_EQ(pixel(draw(layer), at({0, 0})), 0xFF0000FF);
}

TEST(PolygonLayer, SharedRingsAreProjectedOnceAcrossReplacements) {
  PolygonLayer layer;
  auto a = square(-20, -20, 20, 20);
  auto b = square(30, 30, 40, 40);
  layer.setPolygons({fill(a, Qt::red), fill(b, Qt::green, {a})});
  // Ring a serves as an outline and as a hole of b: three uses, but two distinct rings.
  EXPECT_EQ(layer.projectionCount(), 2);

  // Restyled descriptions over the same rings, as a hover rebuild makes them.
  layer.setPolygons({fill(a, Qt::blue), fill(b, Qt::yellow)});
  EXPECT_EQ(layer.projectionCount(), 2);
  EXPECT_EQ(pixel(draw(layer), at({0, 0})), 0xFF0000FF);

  // A ring no longer described is let go; a new one is projected.
  std::weak_ptr<const Ring> gone = b;
  // Drops the test's own reference, so the weak pointer can expire only if nothing behind the
  // layer still holds the ring.
  b.reset();
  layer.setPolygons({fill(a, Qt::blue), fill(square(-50, -50, -40, -40), Qt::red)});
  EXPECT_EQ(layer.projectionCount(), 3);
  EXPECT_TRUE(gone.expired());
}

TEST(PolygonLayer, SkippingCloseVerticesLeavesTheShapeAsItWas) {
  // 20,000 vertices on a circle about 40 pixels across: most fall within a pixel of the last.
  const auto ring = circle({5, 5}, 7.0, 20000);
  PolygonLayer layer;
  layer.setPolygons({fill(ring, Qt::red)});
  const QImage drawn = draw(layer);

  QImage reference(400, 400, QImage::Format_RGB32);
  reference.fill(kPaper);
  {
    QPainter painter(&reference);
    painter.setRenderHint(QPainter::Antialiasing);
    QPolygonF all;
    for (const GeoPoint& p : *ring) all << at(p);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::red);
    painter.drawPolygon(all);
  }
  int differing = 0;
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 400; ++x) {
      const QColor a = QColor::fromRgb(drawn.pixel(x, y));
      const QColor b = QColor::fromRgb(reference.pixel(x, y));
      // Red has green 0 and paper 255, so green alone measures coverage; 40 allows about 16% of a
      // pixel.
      if (std::abs(a.green() - b.green()) > 40) ++differing;
    }
  }
  EXPECT_EQ(differing, 0);
}

TEST(PolygonLayer, EmptyAndMissingRingsDrawNothing) {
  PolygonLayer layer;
  PolygonDesc none;
  none.fillColor = Qt::red;
  none.borderWidth = 2;
  none.holes = {nullptr, std::make_shared<const Ring>()};
  layer.setPolygons({none, fill(std::make_shared<const Ring>(Ring{{1, 1}}), Qt::red)});
  const QImage image = draw(layer);
  QImage blank(400, 400, QImage::Format_RGB32);
  blank.fill(kPaper);
  EXPECT_EQ(image, blank);
}

TEST(PolygonLayer, ChangesAreReportedWholeOrByEachRestyledArea) {
  PolygonLayer layer;
  int whole = 0;
  std::vector<std::pair<QRectF, double>> partial;
  QObject::connect(&layer, &PolygonLayer::changed, [&] { ++whole; });
  QObject::connect(&layer, &PolygonLayer::changedWithin,
                   [&](QRectF area, double margin) { partial.emplace_back(area, margin); });
  const auto outline = square(-10, -10, 10, 10);
  const auto hole = square(-2, -2, 2, 2);
  const auto other = square(20, 20, 30, 30);
  layer.setPolygons({fill(outline, Qt::red, {hole}), fill(other, Qt::red)});
  // The same rings in the same style: neither signal may fire.
  layer.setPolygons({fill(outline, Qt::red, {hole}), fill(other, Qt::red)});
  EXPECT_EQ(whole, 1);
  EXPECT_TRUE(partial.empty());

  // Another colour or border over the same rings: only that polygon's box, grown by its border.
  PolygonDesc bordered = fill(other, Qt::blue);
  bordered.borderWidth = 3.0;
  layer.setPolygons({fill(outline, Qt::red, {hole}), bordered});
  ASSERT_EQ(partial.size(), 1u);
  // World y grows southwards, so the top left corner comes from the northern latitude and western
  // longitude.
  const WorldPoint nw = mercatorProject({30, 20}, 0.0);
  const WorldPoint se = mercatorProject({20, 30}, 0.0);
  EXPECT_NEAR(partial[0].first.left(), nw.x, 1e-9);
  EXPECT_NEAR(partial[0].first.top(), nw.y, 1e-9);
  EXPECT_NEAR(partial[0].first.right(), se.x, 1e-9);
  EXPECT_NEAR(partial[0].first.bottom(), se.y, 1e-9);
  EXPECT_DOUBLE_EQ(partial[0].second, 3.5);
  EXPECT_EQ(pixel(draw(layer), at({25, 25})), QColor(Qt::blue).rgb());

  // An equal ring at another address, a hole less or a polygon more: the whole layer.
  layer.setPolygons({fill(std::make_shared<const Ring>(*outline), Qt::red, {hole}), bordered});
  layer.setPolygons({fill(outline, Qt::red), bordered});
  layer.setPolygons({fill(outline, Qt::red), bordered, fill(other, Qt::green)});
  // The first call and the three replacements above make 4. The one partial entry is still the
  // blue restyle, so a whole change reports no area besides.
  EXPECT_EQ(whole, 4);
  EXPECT_EQ(partial.size(), 1u);

  // The hover moving on restyles two polygons: each reports its own box, not the box around both.
  partial.clear();
  layer.setPolygons({fill(outline, Qt::blue), bordered, fill(other, Qt::red)});
  ASSERT_EQ(partial.size(), 2u);
  // Longitude 10 ends the first box and 20 starts the second; a joint box reported twice would
  // fail here.
  EXPECT_LT(partial[0].first.right(), partial[1].first.left());
}

TEST(PolygonLayer, SimplifiedRingsLookAsTheRawOnesAtEveryZoom) {
  const auto rings = loadBoundaryRings();
  // Without rings both images would be blank and match, proving nothing.
  ASSERT_FALSE(rings.empty());
  struct Case {
    Camera camera;
    double border;
    int tolerance;  // per channel
  };
  // Borders are compared where the rings keep detail finer than a pixel: stroked, the raw rings'
  // wiggles within a pixel change which pixels the round joins reach. Zoomed in deep, nothing is
  // left out and only rounding remains.
  for (const Case& c : {Case{{{24.2, -98.6}, 4.2, 0.0}, 0.0, 40}, Case{{{24.2, -98.6}, 6.6, 0.0}, 0.0, 40},
                        Case{{{23.74, -99.15}, 9.3, 15.0}, 0.0, 40}, Case{{{23.74, -99.15}, 12.0, 0.0}, 1.5, 40},
                        Case{{{23.7371, -99.1411}, 19.0, 0.0}, 1.5, 2}}) {
    SCOPED_TRACE(c.camera.zoom);
    std::vector<PolygonDesc> polygons;
    for (const auto& ring : rings) {
      PolygonDesc d = fill(ring, QColor(0xFF7E0707));
      d.borderWidth = c.border;
      polygons.push_back(d);
    }
    PolygonLayer layer;
    layer.setPolygons(polygons);
    const QImage drawn = draw(layer, c.camera);
    QImage raw(400, 400, QImage::Format_RGB32);
    raw.fill(kPaper);
    {
      QPainter painter(&raw);
      painter.setRenderHint(QPainter::Antialiasing);
      if (c.border > 0) {
        painter.setPen(QPen(Qt::white, c.border, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      } else {
        // A Qt pen of width 0 still draws a one pixel line, so no border needs no pen at all.
        painter.setPen(Qt::NoPen);
      }
      painter.setBrush(QColor(0xFF7E0707));
      for (const auto& ring : rings) {
        QPolygonF all;
        for (const GeoPoint& p : *ring) all << at(p, c.camera);
        painter.drawPolygon(all, Qt::OddEvenFill);
      }
    }
    int most = 0;
    for (int y = 0; y < 400; ++y) {
      for (int x = 0; x < 400; ++x) {
        const QRgb a = drawn.pixel(x, y), b = raw.pixel(x, y);
        // Keeps the largest difference in any channel of any pixel, so a single bad pixel fails
        // the case.
        most = std::max({most, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                         std::abs(qBlue(a) - qBlue(b))});
      }
    }
    EXPECT_LE(most, c.tolerance);
  }
}

TEST(PolygonLayer, APartPaintedAloneMatchesTheWhole) {
  const auto rings = loadBoundaryRings();
  ASSERT_FALSE(rings.empty());
  std::vector<PolygonDesc> polygons;
  for (const auto& ring : rings) {
    PolygonDesc d = fill(ring, QColor(0xFF7E0707));
    d.borderWidth = 1.5;
    polygons.push_back(d);
  }
  PolygonLayer layer;
  layer.setPolygons(polygons);
  const Camera camera{{24.0, -98.8}, 7.2, 10.0};
  const QImage whole = draw(layer, camera);
  QImage parts(400, 400, QImage::Format_RGB32);
  parts.fill(kPaper);
  // The four parts tile the image exactly: 37 + 300 + 63 rows, and 133 + 267 columns in the
  // middle. A gap would stay white, and an overlap would blend antialiased edges twice, either of
  // which breaks the exact comparison.
  for (const QRect& part : {QRect(0, 0, 400, 37), QRect(0, 37, 133, 300), QRect(133, 37, 267, 300),
                            QRect(0, 337, 400, 63)}) {
    QPainter painter(&parts);
    painter.setClipRect(part);
    layer.paint(painter, MapTransform(camera, parts.size()));
  }
  EXPECT_EQ(parts, whole);
}
