#include "map/HairlineStroke.h"

#include <gtest/gtest.h>

#include <QPainterPath>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace {

// A star with long and short edges, gentle and hairpin turns, a repeated point and the first point
// again at the end, at off-grid positions.
std::vector<QPointF> star() {
  std::vector<QPointF> points;
  for (int i = 0; i < 14; ++i) {
    const double a = 2.0 * std::numbers::pi * i / 14 + 0.1;
    const double r = i % 2 ? 22.3 : (i % 4 ? 61.7 : 48.2);
    points.emplace_back(100.37 + r * std::cos(a), 100.61 + r * std::sin(a));
    if (i == 5) points.push_back(points.back());
  }
  for (int i = 0; i < 30; ++i) {  // a gently curving stretch of short edges
    const double a = std::numbers::pi * (0.2 + 0.6 * i / 30.0);
    points.emplace_back(100.37 - 90.0 * std::cos(a) + 170.0, 185.0 - 40.0 * std::sin(a));
  }
  points.push_back(points.front());
  return points;
}

// Coverage of each pixel (the alpha of an opaque black stroke over transparency), on a device of
// `ratio` device pixels a logical one.
QImage canvas(double ratio) {
  QImage image(int(300 * ratio), int(240 * ratio), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  return image;
}

QImage qtStroke(const std::vector<QPointF>& points, double width, double ratio, bool open = false) {
  QImage image = canvas(ratio);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addPolygon(QPolygonF(QList<QPointF>(points.begin(), points.end())));
  if (!open) path.closeSubpath();
  painter.strokePath(path, QPen(Qt::black, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  return image;
}

QImage hairlines(const std::vector<QPointF>& points, double width, double ratio, bool open = false) {
  QImage image = canvas(ratio);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  EXPECT_TRUE(HairlineStroke::suits(painter, Qt::black, width));
  if (open) {
    HairlineStroke().strokeOpen(painter, points.data(), points.size(), Qt::black, width);
  } else {
    HairlineStroke().stroke(painter, points.data(), points.size(), Qt::black, width);
  }
  return image;
}

}  // namespace

// Pixel by pixel the coverage stays close to that of Qt's round-joined stroke, on ordinary and
// high-density devices, for the widths the map uses, and the strokes hold the same amount of ink.
// Corners differ most, by part of a pixel's coverage.
// Open, the star without its last edge, ends in round caps.
TEST(HairlineStroke, CoversWhatTheRoundJoinedStrokeCovers) {
  const std::vector<QPointF> closed = star();
  const std::vector<QPointF> open(closed.begin(), closed.end() - 1);
  for (const bool isOpen : {false, true}) {
    const std::vector<QPointF>& points = isOpen ? open : closed;
    for (double ratio : {1.0, 2.0}) {
      for (double width : {1.0, 1.5, 2.5, 3.0}) {
        SCOPED_TRACE(testing::Message() << (isOpen ? "open" : "closed") << ", width " << width << " at ratio "
                                        << ratio);
        const QImage expected = qtStroke(points, width, ratio, isOpen);
        const QImage actual = hairlines(points, width, ratio, isOpen);
        int touched = 0, far = 0;
        double difference = 0, expectedInk = 0, actualInk = 0;
        for (int y = 0; y < expected.height(); ++y) {
          for (int x = 0; x < expected.width(); ++x) {
            const int e = qAlpha(expected.pixel(x, y)), a = qAlpha(actual.pixel(x, y));
            if (e == 0 && a == 0) continue;
            ++touched;
            far += std::abs(e - a) > 64;
            difference += std::abs(e - a);
            expectedInk += e;
            actualInk += a;
          }
        }
        EXPECT_LT(difference / touched, 16.0);  // out of 255
        EXPECT_LT(double(far) / touched, 0.01);
        EXPECT_NEAR(actualInk / expectedInk, 1.0, 0.08);
      }
    }
  }
}

// The middle of a wide stroke is opaque, as Qt's is.
TEST(HairlineStroke, TheMiddleOfAWideStrokeIsOpaque) {
  const std::vector<QPointF> square{{50.3, 50.3}, {250.3, 50.3}, {250.3, 200.3}, {50.3, 200.3}};
  for (double width : {2.0, 3.0, 6.0}) {
    SCOPED_TRACE(width);
    const QImage image = hairlines(square, width, 1.0);
    for (int x = 60; x < 240; ++x) EXPECT_EQ(qAlpha(image.pixel(x, 50)), 255) << x;
    for (int y = 60; y < 190; ++y) EXPECT_EQ(qAlpha(image.pixel(250, y)), 255) << y;
  }
}

TEST(HairlineStroke, LeavesToQtWhatHairlinesCannotDraw) {
  QImage image = canvas(1.0);
  QPainter painter(&image);
  EXPECT_FALSE(HairlineStroke::suits(painter, QColor(0, 0, 0, 200), 1.5));  // overlaps would show
  EXPECT_FALSE(HairlineStroke::suits(painter, Qt::black, 0.5));
  painter.rotate(10.0);
  EXPECT_FALSE(HairlineStroke::suits(painter, Qt::black, 1.5));
  painter.resetTransform();
  painter.scale(2.0, 1.0);
  EXPECT_FALSE(HairlineStroke::suits(painter, Qt::black, 1.5));
  painter.resetTransform();
  painter.scale(0.5, 0.5);
  EXPECT_FALSE(HairlineStroke::suits(painter, Qt::black, 1.5));  // under a device pixel wide
}

// Outlines with too few distinct points draw what they have, without failing.
TEST(HairlineStroke, DegenerateOutlinesDrawSafely) {
  const std::vector<std::vector<QPointF>> cases{
      {}, {{10, 10}}, {{10, 10}, {10, 10}, {10, 10}}, {{10, 10}, {60, 10}}, {{10, 10}, {60, 10}, {10, 10}}};
  for (const auto& points : cases) {
    QImage image = canvas(1.0);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    HairlineStroke().stroke(painter, points.data(), points.size(), Qt::black, 3.0);
  }
  QImage line = canvas(1.0);
  {
    QPainter painter(&line);
    painter.setRenderHint(QPainter::Antialiasing);
    const std::vector<QPointF> there{{10.5, 10.5}, {60.5, 10.5}};
    HairlineStroke().stroke(painter, there.data(), there.size(), Qt::black, 3.0);
  }
  EXPECT_EQ(qAlpha(line.pixel(35, 10)), 255);
}
