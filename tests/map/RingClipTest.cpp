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

// An open line is cut where it leaves the rectangle, never joined along its edges.
TEST(RingClipper, AnOpenLineKeepsItsRunsWithinTheRectangle) {
  const QRectF rect(0, 0, 100, 100);
  using Line = std::vector<QPointF>;
  const struct {
    const char* name;
    Line line;
    std::vector<Line> runs;
  } cases[] = {
      {"within", {{10, 10}, {50, 20}, {90, 90}}, {{{10, 10}, {50, 20}, {90, 90}}}},
      {"out and back in", {{50, 50}, {150, 50}, {150, 80}, {50, 80}}, {{{50, 50}, {100, 50}}, {{100, 80}, {50, 80}}}},
      {"across", {{-50, 50}, {150, 50}}, {{{0, 50}, {100, 50}}}},
      {"outside", {{-50, -50}, {150, -50}, {150, 150}}, {}},
      {"from a corner out", {{100, 100}, {100, 100}, {200, 200}}, {{{100, 100}, {100, 100}, {100, 100}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<QPointF> out;
    std::vector<size_t> ends;
    RingClipper::clipLine(c.line.data(), c.line.size(), rect, out, ends);
    ASSERT_EQ(ends.size(), c.runs.size());
    size_t begin = 0;
    for (size_t r = 0; r < ends.size(); ++r) {
      EXPECT_EQ(Line(out.begin() + std::ptrdiff_t(begin), out.begin() + std::ptrdiff_t(ends[r])), c.runs[r]);
      begin = ends[r];
    }
  }
}

// Each band takes the runs of an open line within its widened rows, marked open.
TEST(BandSlicer, AnOpenLineIsCutIntoTheRunsWithinEachBand) {
  // Down from row 10 to 200, back up to 100 further right, over bands 64 rows high widened by 8.
  const std::vector<QPointF> line{{10, 10}, {10, 200}, {30, 100}};
  BandSlicer slicer;
  slicer.reset(0.0, 64.0, 8.0, 0, 4);
  slicer.sliceOpen(line.data(), line.size(), 3);
  struct Run {
    QPointF from, to;
  };
  const std::vector<std::vector<Run>> expected{
      {{{10, 10}, {10, 72}}},
      {{{10, 56}, {10, 136}}, {{22.8, 136}, {30, 100}}},
      {{{10, 120}, {26, 120}}},
      {{{10, 184}, {13.2, 184}}},
      {},
  };
  for (int band = 0; band <= 4; ++band) {
    SCOPED_TRACE(band);
    const auto& pieces = slicer.pieces(band);
    const auto& points = slicer.points(band);
    ASSERT_EQ(pieces.size(), expected[size_t(band)].size());
    for (size_t i = 0; i < pieces.size(); ++i) {
      EXPECT_FALSE(pieces[i].closed);
      EXPECT_EQ(pieces[i].tag, 3u);
      const QPointF first = points[pieces[i].begin];
      EXPECT_NEAR(first.x(), expected[size_t(band)][i].from.x(), 1e-9);
      EXPECT_NEAR(first.y(), expected[size_t(band)][i].from.y(), 1e-9);
      const QPointF last = points[pieces[i].end - 1];
      EXPECT_NEAR(last.x(), expected[size_t(band)][i].to.x(), 1e-9);
      EXPECT_NEAR(last.y(), expected[size_t(band)][i].to.y(), 1e-9);
    }
  }
}
