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
