#include "data/Municipio.h"
#include "geo/PointInPolygon.h"

#include <gtest/gtest.h>

#include <random>

// Skipping a ring by its latitude span must never change the hit test's answer.
TEST(RingSpan, PointsOutsideTheSpanAreNeverInside) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> coordinate(-10.0, 10.0);
  std::uniform_int_distribution<int> vertexCount(0, 9);
  for (int trial = 0; trial < 2000; ++trial) {
    Ring ring;
    const int n = vertexCount(random);
    for (int i = 0; i < n; ++i) ring.push_back({coordinate(random), coordinate(random)});
    // Points on vertex latitudes sit exactly on the span's edges.
    if (n > 0) ring.push_back({ring.front().latitude, coordinate(random)});
    const Municipio m(1, QStringLiteral("X"), std::nullopt,
                      std::make_shared<const Municipio::Rings>(Municipio::Rings{ring}));
    const Municipio::LatitudeSpan span = m.ringSpans().at(0);
    for (int k = 0; k < 20; ++k) {
      GeoPoint p{coordinate(random), coordinate(random)};
      if (k % 4 == 0 && n > 0) p.latitude = ring[static_cast<size_t>(k) % ring.size()].latitude;
      if (!span.mayContain(p.latitude)) {
        EXPECT_FALSE(pointInPolygon(p, ring));
      }
    }
  }
}

TEST(RingSpan, RenumberedRecordsShareTheirSpans) {
  const Municipio m(5, QStringLiteral("X"), std::nullopt,
                    std::make_shared<const Municipio::Rings>(
                        Municipio::Rings{{{22, -98}, {24, -98}, {24, -96}, {22, -98}}}));
  const Municipio renumbered = m.withId(1);
  EXPECT_EQ(&renumbered.ringSpans(), &m.ringSpans());
  EXPECT_EQ(renumbered.ringSpans().at(0).south, 22);
  EXPECT_EQ(renumbered.ringSpans().at(0).north, 24);
}
