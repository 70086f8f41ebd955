#include "map/RingClip.h"

#include <gtest/gtest.h>

#include <QPainterPath>

namespace {

// The area a piece covers, by the even-odd rule, as a polygon.
double area(const std::vector<QPointF>& points, const BandSlicer::Piece& piece) {
  double twice = 0.0;
  for (size_t i = piece.begin; i < piece.end; ++i) {
    const QPointF a = points[i];
    const QPointF b = points[i + 1 < piece.end ? i + 1 : piece.begin];
    twice += a.x() * b.y() - b.x() * a.y();
  }
  return std::abs(twice) / 2.0;
}

}  // namespace

TEST(BandSlicer, EachBandGetsTheRingsPartWithinItsWidenedRows) {
  // A closed square from x 10 to 30 and y 50 to 150, over bands 64 rows high widened by 8.
  const std::vector<QPointF> square{{10, 150}, {10, 50}, {30, 50}, {30, 150}, {10, 150}};
  BandSlicer slicer;
  slicer.reset(0.0, 64.0, 8.0, 0, 3);
  slicer.slice(square.data(), square.size(), 7);
  struct Case {
    int band;
    double area;  // within rows [64b - 8, 64b + 72], clipped to the square's rows
  };
  for (const Case& c : {Case{0, 20.0 * (72 - 50)}, Case{1, 20.0 * 80}, Case{2, 20.0 * (150 - 120)},
                        Case{3, 0.0}}) {
    SCOPED_TRACE(c.band);
    const auto& pieces = slicer.pieces(c.band);
    if (c.area == 0.0) {
      EXPECT_TRUE(pieces.empty());
      continue;
    }
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].tag, 7u);
    EXPECT_DOUBLE_EQ(area(slicer.points(c.band), pieces[0]), c.area);
  }
}

TEST(BandSlicer, ARingOnTheEdgeOfABandsWidenedRowsStaysWhole) {
  // The square's bottom lies on the lower cut line of band 0 (64 + 8).
  const std::vector<QPointF> square{{10, 72}, {10, 40}, {30, 40}, {30, 72}, {10, 72}};
  BandSlicer slicer;
  slicer.reset(0.0, 64.0, 8.0, 0, 1);
  slicer.slice(square.data(), square.size(), 0);
  ASSERT_EQ(slicer.pieces(0).size(), 1u);
  EXPECT_DOUBLE_EQ(area(slicer.points(0), slicer.pieces(0)[0]), 20.0 * 32);
}

TEST(RingClipper, AnOpenLineGetsNoClosingEdge) {
  // Clipped to (0,0)-(100,100).
  const std::vector<QPointF> leaving{{10, 50}, {150, 50}, {150, 90}, {50, 90}, {50, 20}};
  const std::vector<QPointF> entering{{-50, 40}, {50, 40}, {50, 60}};
  struct Case {
    const char* name;
    const std::vector<QPointF>& line;
    bool closed;
    std::vector<QPointF> expected;
  };
  for (const Case& c : {Case{"leaving and back, open", leaving, false, {{10, 50}, {100, 50}, {100, 90}, {50, 90}, {50, 20}}},
                        Case{"entering, open: starts where it comes in", entering, false, {{0, 40}, {50, 40}, {50, 60}}},
                        Case{"entering, closed: the way back counts", entering, true, {{0, 50}, {0, 40}, {50, 40}, {50, 60}}}}) {
    SCOPED_TRACE(c.name);
    RingClipper clipper;
    std::vector<QPointF> out;
    clipper.clip(c.line.data(), c.line.size(), QRectF(0, 0, 100, 100), out, c.closed);
    EXPECT_EQ(out, c.expected);
  }
}

TEST(BandSlicer, AnOpenLineIsCutWithoutItsClosingEdge) {
  // Down from y 10 to 150 at x 20, then right: closed, the way back would cross every band too.
  const std::vector<QPointF> line{{20, 10}, {20, 150}, {60, 150}};
  struct Case {
    int band;
    std::vector<QPointF> open;
  };
  BandSlicer slicer;
  slicer.reset(0.0, 64.0, 8.0, 0, 2);
  slicer.slice(line.data(), line.size(), 3, false);
  for (const Case& c : {Case{0, {{20, 10}, {20, 72}}}, Case{1, {{20, 56}, {20, 136}}},
                        Case{2, {{20, 120}, {20, 150}, {60, 150}}}}) {
    SCOPED_TRACE(c.band);
    ASSERT_EQ(slicer.pieces(c.band).size(), 1u);
    const BandSlicer::Piece piece = slicer.pieces(c.band)[0];
    EXPECT_EQ(piece.tag, 3u);
    const std::vector<QPointF>& points = slicer.points(c.band);
    EXPECT_EQ(std::vector<QPointF>(points.begin() + long(piece.begin), points.begin() + long(piece.end)), c.open);
  }
}
