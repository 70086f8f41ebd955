#include "BoundaryRings.h"
#include "geo/ArcTopology.h"
#include "map/PolygonLayer.h"
#include "map/SharedBorders.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr QRgb kBackground = 0xFFE0E0E0;
const QColor kMask(0, 0, 0, 102);

struct Style {
  QColor fill;
  QColor border;
  double width;
};
const Style kPlain{QColor(0x7E, 0x07, 0x07), Qt::white, 1.5};
const Style kHovered{QColor(0x68, 0x0C, 0x0C, 230), QColor(0x75, 0x10, 0x10), 2.5};
const Style kSelected{QColor(0x9B, 0x69, 0x69), Qt::white, 3.0};

using Rings = std::vector<std::shared_ptr<const Ring>>;

struct Scene {
  Camera camera;
  QSize size;
  double ratio;
  int selected = -1;
  int hovered = -1;
};

std::vector<PolygonDesc> municipalities(const Rings& rings, const Scene& scene) {
  std::vector<PolygonDesc> out;
  for (size_t i = 0; i < rings.size(); ++i) {
    const Style& s = int(i) == scene.selected ? kSelected : int(i) == scene.hovered ? kHovered : kPlain;
    out.push_back({rings[i], {}, s.fill, true, s.border, s.width, Qt::RoundCap, Qt::RoundJoin});
  }
  return out;
}

// The municipalities and the mask over them as the map screen stacks them, from rings ranked
// along their arcs (the mask cutting out the first `holes` rings, all by default, which cut out
// together are their outline) or ring by ring.
QImage paint(const Rings& rings, const Scene& scene, bool alongArcs, size_t holes = SIZE_MAX) {
  auto cache = std::make_shared<RingCache>();
  SharedBorders borders;
  if (alongArcs) {
    borders = SharedBorders::of(rings);
    cache->adopt(borders.rings);
  }
  PolygonLayer fills(cache, nullptr);
  PolygonLayer mask(cache, nullptr);
  fills.setPolygons(municipalities(rings, scene));
  auto world = std::make_shared<const Ring>(Ring{{90, -180}, {90, 180}, {-90, 180}, {-90, -180}});
  const Rings cut(rings.begin(), rings.begin() + std::ptrdiff_t(std::min(holes, rings.size())));
  mask.setPolygons({{world, cut, kMask, true, Qt::transparent, 0.0, Qt::RoundCap, Qt::RoundJoin}});
  QImage image(scene.size * scene.ratio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(scene.ratio);
  image.fill(kBackground);
  QPainter painter(&image);
  const MapTransform transform(scene.camera, QSizeF(scene.size));
  fills.paint(painter, transform);
  mask.paint(painter, transform);
  return image;
}

// Where the raw rings' borders, of any style, reach: antialiasing and simplification a pixel more.
QImage nearBorders(const Rings& rings, const Scene& scene) {
  QImage image(scene.size * scene.ratio, QImage::Format_Alpha8);
  image.setDevicePixelRatio(scene.ratio);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setPen(QPen(Qt::black, kSelected.width + 4.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  const MapTransform transform(scene.camera, QSizeF(scene.size));
  for (const auto& ring : rings) {
    QPolygonF screen;
    for (const GeoPoint& p : *ring) screen << transform.geoToScreen(p);
    if (!screen.isEmpty()) screen << screen.front();
    painter.drawPolyline(screen);
  }
  return image;
}

void save(const QImage& image, const std::string& name) {
  const QString path = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QString::fromStdString(name));
  image.save(path);
  std::printf("[ saved    ] %s\n", qPrintable(path));
}

// Away from borders the two are the same to the bit; within reach of them they differ as little as
// the hairline stroke's own test allows it to differ from Qt's stroke.
void expectSameMap(const Rings& rings, const Scene& scene, const std::string& name, size_t holes = SIZE_MAX) {
  const QImage arcs = paint(rings, scene, true, holes);
  const QImage byRing = paint(rings, scene, false, holes);
  const QImage near = nearBorders(rings, scene);
  save(arcs, "arcs-" + name + ".png");
  save(byRing, "rings-" + name + ".png");
  int differentAway = 0, touched = 0, far = 0;
  double difference = 0;
  for (int y = 0; y < arcs.height(); ++y) {
    for (int x = 0; x < arcs.width(); ++x) {
      const QRgb a = arcs.pixel(x, y), b = byRing.pixel(x, y);
      if (qAlpha(near.pixel(x, y)) == 0) {
        differentAway += a != b;
        continue;
      }
      const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b))});
      ++touched;
      difference += d;
      far += d > 64;
    }
  }
  EXPECT_EQ(differentAway, 0);
  ASSERT_GT(touched, 0);
  std::printf("[ compared ] %s: %d pixels within reach of borders, mean difference %.2f, %d over 64\n",
              name.c_str(), touched, difference / touched, far);
  EXPECT_LT(difference / touched, 16.0);
  EXPECT_LT(double(far) / touched, 0.01) << far << " of " << touched;
}

}  // namespace

TEST(SharedBorders, TheRealMapLooksAsRingByRing) {
  const Rings rings = loadBoundaryRings();
  ASSERT_FALSE(rings.empty());
  // A municipality and a neighbour of it, and the first vertex they share.
  std::vector<const Ring*> pointers;
  for (const auto& ring : rings) pointers.push_back(ring.get());
  const ArcTopology topology(pointers);
  int neighbour = -1;
  GeoPoint junction;
  for (size_t r = 1; r < rings.size() && neighbour < 0; ++r) {
    for (const auto& use : topology.ringArcs(r).uses) {
      for (const auto& own : topology.ringArcs(0).uses) {
        if (own.arc == use.arc && neighbour < 0) {
          neighbour = int(r);
          junction = topology.vertex(topology.arcs()[use.arc], 0);
        }
      }
    }
  }
  ASSERT_GE(neighbour, 0);
  const QSize full(1920, 1080);
  const Camera fitted{{24.9, -98.6}, 7.8, 0.0};
  const Camera rotated{{24.9, -98.6}, 7.8, 30.0};
  const Camera deep{junction, 14.0, 0.0};
  const struct {
    std::string name;
    Scene scene;
  } cases[] = {
      {"fitted", {fitted, full, 1.0}},
      {"selected", {fitted, full, 1.0, 0}},
      {"hovered", {fitted, full, 1.0, -1, neighbour}},
      {"rotated", {rotated, full, 1.0, 0, neighbour}},
      {"deep", {deep, full, 1.0, 0, neighbour}},
      {"fitted-x2", {fitted, full, 2.0}},
      {"selected-x2", {fitted, full, 2.0, 0, neighbour}},
      {"rotated-x2", {rotated, full, 2.0, 0, neighbour}},
      {"deep-x2", {deep, full, 2.0, neighbour, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectSameMap(rings, c.scene, c.name);
  }
}

// Where neighbours do not share their vertices, overlap or run through a vertex twice, each ring
// still comes out as itself and the mask still cuts out what the rings cover.
TEST(SharedBorders, UncleanRingsLookAsRingByRing) {
  const auto ring = [](Ring r) { return std::make_shared<const Ring>(std::move(r)); };
  const Rings rings = {
      ring({{0, 0}, {0, 1}, {0.4, 1.01}, {1, 1}, {1, 0}}),
      ring({{0, 1}, {0, 2}, {1, 2}, {1, 1}, {0.6, 0.99}}),
      ring({{0.5, 1.5}, {0.5, 2.5}, {1.5, 2.5}, {1.5, 1.5}}),
      ring({{1, 0}, {1, 1}, {2, 1}, {2, 0.5}, {1, 1}, {1.5, 0}, {1, 0}}),
      ring({{-1, 0}, {-1, 1}, {-1, 1}, {0, 1}, {0, 0}}),
      ring({{-1, 1}, {-1, 2}, {0, 2}, {0, 1}}),
  };
  const Camera camera{{0.5, 1.25}, 8.0, 0.0};
  for (double ratio : {1.0, 2.0}) {
    SCOPED_TRACE(ratio);
    for (int selected : {-1, 1, 3}) {
      expectSameMap(rings, {camera, QSize(800, 600), ratio, selected, 0},
                    "unclean-" + std::to_string(int(ratio)) + "-" + std::to_string(selected));
    }
    // Not every ring of the group: the mask cuts out the rings themselves.
    expectSameMap(rings, {camera, QSize(800, 600), ratio}, "unclean-some-" + std::to_string(int(ratio)), 4);
  }
}

// Two squares side by side share their middle edge vertex for vertex. Whichever comes first, the
// border drawn along it is the wider one, over both fills, and it is stroked once: a translucent
// border is no darker there than along an edge of one square alone.
TEST(SharedBorders, ASharedBorderIsStrokedOnceInTheWidestStyleOverBothFills) {
  const auto ring = [](Ring r) { return std::make_shared<const Ring>(std::move(r)); };
  const Rings rings = {ring({{0, -1}, {1, -1}, {1, 0}, {0, 0}}), ring({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}})};
  const Camera camera{{0.5, 0.0}, 8.0, 0.0};
  const QSize size(400, 300);
  const struct {
    const char* name;
    int selected;
    int hovered;
    QColor border;
  } cases[] = {
      {"the first hovered", -1, 0, kHovered.border},
      {"the second hovered", -1, 1, kHovered.border},
      {"the first selected, the second hovered", 0, 1, kSelected.border},
      {"the first hovered, the second selected", 1, 0, kSelected.border},
  };
  for (double ratio : {1.0, 2.0}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << " at ratio " << ratio);
      const QImage image = paint(rings, {camera, size, ratio, c.selected, c.hovered}, true);
      // The shared edge runs down the middle; the two device pixels beside it lie within the border.
      const int middle = int(std::lround(size.width() / 2 * ratio));
      for (int y = int(130 * ratio); y < int(170 * ratio); y += 5) {
        EXPECT_EQ(image.pixel(middle - 1, y), c.border.rgb()) << y;
        EXPECT_EQ(image.pixel(middle, y), c.border.rgb()) << y;
      }
    }
  }

  const QColor translucent(0, 0, 255, 100);
  auto cache = std::make_shared<RingCache>();
  const SharedBorders borders = SharedBorders::of(rings);
  cache->adopt(borders.rings);
  PolygonLayer layer(cache, nullptr);
  std::vector<PolygonDesc> polygons;
  for (const auto& r : rings) polygons.push_back({r, {}, Qt::white, true, translucent, 3.0, Qt::RoundCap, Qt::RoundJoin});
  layer.setPolygons(polygons);
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    layer.paint(painter, MapTransform(camera, QSizeF(size)));
  }
  // The ink across a line, whatever its place within the pixels.
  const auto inkAcross = [&image](double x, int y) {
    int ink = 0;
    for (int k = int(x) - 5; k <= int(x) + 5; ++k) ink += 255 - qRed(image.pixel(k, y));
    return ink;
  };
  const double west = MapTransform(camera, QSizeF(size)).geoToScreen({0.5, -1.0}).x();
  for (int y = 130; y < 170; y += 5) {
    const int alone = inkAcross(west, y);
    EXPECT_GT(alone, 0) << y;
    EXPECT_NEAR(inkAcross(size.width() / 2, y), alone, alone * 0.05) << y;
  }
}
