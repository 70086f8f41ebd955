#include "data/Municipio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

Municipio record(std::vector<Ring> rings, std::int64_t id = 1) {
  return Municipio(id, QStringLiteral("M"), std::nullopt,
                   std::make_shared<const Municipio::Rings>(std::move(rings)));
}

// Same value including the sign of zero and NaN.
bool same(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return a == b && std::signbit(a) == std::signbit(b);
}

void expectBounds(const GeoBounds& b, double south, double west, double north, double east) {
  EXPECT_TRUE(same(b.south(), south)) << "south " << b.south();
  EXPECT_TRUE(same(b.west(), west)) << "west " << b.west();
  EXPECT_TRUE(same(b.north(), north)) << "north " << b.north();
  EXPECT_TRUE(same(b.east(), east)) << "east " << b.east();
}

TEST(IeeeMinMax, NaNWinsAndNegativeZeroIsBelowZero) {
  struct Case { double a, b, min, max; };
  const std::vector<Case> cases = {
      {1, 2, 1, 2},        {2, 1, 1, 2},           {0.0, -0.0, -0.0, 0.0},
      {-0.0, 0.0, -0.0, 0.0}, {kNaN, 1, kNaN, kNaN}, {1, kNaN, kNaN, kNaN},
      {-INFINITY, INFINITY, -INFINITY, INFINITY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << ", " << c.b);
    EXPECT_TRUE(same(ieeeMinimum(c.a, c.b), c.min));
    EXPECT_TRUE(same(ieeeMaximum(c.a, c.b), c.max));
  }
}

TEST(GeoBoundsRule, CornersInEitherOrderGiveTheSameRectangle) {
  expectBounds(GeoBounds::fromCorners({27.7, -97.08}, {22.17, -100.15}), 22.17, -100.15, 27.7, -97.08);
  expectBounds(GeoBounds::fromCorners({22.17, -100.15}, {27.7, -97.08}), 22.17, -100.15, 27.7, -97.08);
  expectBounds(GeoBounds::fromCorners({90, 180}, {-90, -180}), -90, -180, 90, 180);
  // Beyond the valid ranges the start values bound the inner corner.
  expectBounds(GeoBounds::fromCorners({95, 200}, {100, 190}), 90, 180, 100, 200);
}

TEST(GeoBoundsRule, TamaulipasExtent) {
  expectBounds(kTamaulipasBounds, 22.17, -100.15, 27.7, -97.08);
}

TEST(MunicipioExtent, BoundsAndCenter) {
  struct Case {
    const char* what;
    std::vector<Ring> rings;
    double south, west, north, east;
    GeoPoint center;
  };
  const std::vector<Case> cases = {
      {"one ring", {{{22, -98}, {24, -98}, {24, -96}, {22, -98}}}, 22, -98, 24, -96, {23, -97}},
      {"two rings far apart",
       {{{22, -98}, {22.5, -98}, {22.5, -97.5}, {22, -98}}, {{26, -92}, {27, -92}, {27, -91}, {26, -92}}},
       22, -98, 27, -91, {24.5, -94.5}},
      {"vertices crowded in a corner",
       {{{20, -100}, {20.1, -100}, {20.1, -99.9}, {20, -99.9}, {30, -90}}}, 20, -100, 30, -90, {25, -95}},
      {"no rings", {}, -90, -180, 90, 180, {0, 0}},
      {"only empty rings", {{}, {}}, -90, -180, 90, 180, {0, 0}},
      {"signed zero longitudes", {{{1, 0.0}, {2, -0.0}, {3, 0.0}, {1, -0.0}}}, 1, -0.0, 3, 0.0, {2, 0}},
      {"wholly north of the pole", {{{95, 10}, {100, 10}, {100, 20}, {95, 20}}}, 90, 10, 100, 20, {95, 15}},
      {"NaN latitude spreads to both latitude corners",
       {{{22, -98}, {kNaN, -97}, {24, -96}, {22, -98}}}, kNaN, -98, kNaN, -96, {kNaN, -97}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Municipio m = record(c.rings);
    expectBounds(m.bounds(), c.south, c.west, c.north, c.east);
    EXPECT_TRUE(same(m.center().latitude, c.center.latitude)) << m.center().latitude;
    EXPECT_TRUE(same(m.center().longitude, c.center.longitude)) << m.center().longitude;
  }
}

TEST(MunicipioExtent, MissingRingStorageReadsAsNoRings) {
  const Municipio m(3, QStringLiteral("M"), std::nullopt, nullptr);
  EXPECT_TRUE(m.rings().empty());
  expectBounds(m.bounds(), -90, -180, 90, 180);
}

TEST(MunicipioRecord, RenumberingKeepsEverythingButTheId) {
  const Municipio original(7, QStringLiteral("Nuevo Laredo"), QStringLiteral("28027"),
                           std::make_shared<const Municipio::Rings>(Municipio::Rings{
                               {{27, -100}, {27.5, -100}, {27.5, -99.5}, {27, -100}}}));
  const Municipio renumbered = original.withId(1);
  EXPECT_EQ(renumbered.id(), 1);
  EXPECT_EQ(original.id(), 7);
  EXPECT_EQ(renumbered.nombre(), original.nombre());
  EXPECT_EQ(renumbered.clave(), original.clave());
  EXPECT_EQ(renumbered.sharedRings(), original.sharedRings());
  expectBounds(renumbered.bounds(), 27, -100, 27.5, -99.5);
}

TEST(BoundsAll, EnclosesEveryRecord) {
  const Municipio a = record({{{22, -98}, {24, -98}, {24, -96}, {22, -98}}});
  const Municipio b = record({{{25, -100}, {26, -100}, {26, -99}, {25, -100}}});
  const Municipio empty = record({});
  const Municipio zeros = record({{{1, -0.0}, {2, -0.0}, {2, -0.0}, {1, -0.0}}});
  const Municipio nan = record({{{kNaN, -97}, {24, -96}, {24, -96}, {22, -97}}});
  struct Case {
    const char* what;
    MunicipioList list;
    double south, west, north, east;
  };
  const std::vector<Case> cases = {
      {"empty list", {}, -90, -180, 90, 180},
      {"one record", {a}, 22, -98, 24, -96},
      {"two records", {a, b}, 22, -100, 26, -96},
      {"a record without rings", {a, empty}, -90, -180, 90, 180},
      {"negative zero survives", {zeros}, 1, -0.0, 2, -0.0},
      {"NaN spreads", {a, nan, b}, kNaN, -100, kNaN, -96},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expectBounds(boundsAll(c.list), c.south, c.west, c.north, c.east);
  }
}

}  // namespace
