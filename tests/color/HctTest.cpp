#include "color/Hct.h"
#include "color/TonalPalette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

double hueDistance(double a, double b) {
  const double d = std::fmod(std::abs(a - b), 360.0);
  return std::min(d, 360.0 - d);
}

} // namespace

TEST(Hct, KnownColours) {
  struct Case { uint32_t argb; double hue; double chroma; double tone; };
  // CAM16 under standard sRGB viewing; tone is L* of Y = 0.2126 R + 0.7152 G + 0.0722 B.
  const Case cases[] = {
      {0xFFFF0000, 27.408, 113.358, 53.233},
      {0xFF00FF00, 142.140, 108.410, 87.737},
      {0xFF0000FF, 282.788, 87.231, 32.303},
      {0xFFFFFFFF, 209.492, 2.869, 100.0},
      {0xFF000000, 0.0, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    const Hct hct = Hct::fromArgb(c.argb);
    EXPECT_NEAR(hct.hue(), c.hue, 1e-3) << std::hex << c.argb;
    EXPECT_NEAR(hct.chroma(), c.chroma, 1e-3) << std::hex << c.argb;
    EXPECT_NEAR(hct.tone(), c.tone, 1e-3) << std::hex << c.argb;
  }
}

// Solving for a colour's own hue, chroma and tone gives that colour back, across the gamut.
TEST(Hct, RoundTripsColoursThroughTheSolver) {
  int mismatches = 0;
  for (int r = 0; r < 256; r += 15) {
    for (int g = 0; g < 256; g += 15) {
      for (int b = 0; b < 256; b += 15) {
        const uint32_t argb = 0xFF000000u | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
        const Hct hct = Hct::fromArgb(argb);
        const uint32_t solved = Hct::from(hct.hue(), hct.chroma(), hct.tone()).toArgb();
        if (solved != argb && ++mismatches <= 10) {
          ADD_FAILURE() << std::hex << argb << " came back as " << solved;
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// A chroma beyond the gamut keeps hue and tone and settles for the most the gamut allows.
TEST(Hct, OutOfGamutChromaKeepsHueAndTone) {
  struct Case { double hue; double tone; };
  for (const Case c : {Case{27.0, 50.0}, Case{142.0, 80.0}, Case{282.0, 30.0}, Case{200.0, 95.0}}) {
    const Hct hct = Hct::from(c.hue, 200.0, c.tone);
    EXPECT_LT(hct.chroma(), 200.0);
    EXPECT_LT(hueDistance(hct.hue(), c.hue), 1.0) << c.hue;
    EXPECT_NEAR(hct.tone(), c.tone, 0.5) << c.hue;
    const Hct lessChroma = Hct::from(c.hue, hct.chroma() - 5.0, c.tone);
    EXPECT_LT(lessChroma.chroma(), hct.chroma()) << c.hue;
  }
}

TEST(Hct, OddRequestsGiveDefinedColours) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const uint32_t mostChromaticRed = Hct::from(27.0, 1000.0, 50.0).toArgb();
  struct Case { double hue; double chroma; double tone; uint32_t argb; };
  const Case cases[] = {
      {27.0, 30.0, 150.0, 0xFFFFFFFF},
      {27.0, 30.0, -20.0, 0xFF000000},
      {27.0, 30.0, inf, 0xFFFFFFFF},
      {27.0, 30.0, -inf, 0xFF000000},
      {27.0, -5.0, 50.0, 0xFF777777},
      {27.0, -inf, 50.0, 0xFF777777},
      {27.0, inf, 50.0, mostChromaticRed},
      {27.0, 1e300, 50.0, mostChromaticRed},
      {27.0 + 3600.0, 1000.0, 50.0, mostChromaticRed},
      {27.0 - 360.0, 1000.0, 50.0, mostChromaticRed},
      {inf, 30.0, 50.0, 0xFF000000},
      {nan, 30.0, 50.0, 0xFF000000},
      {27.0, nan, 50.0, 0xFF000000},
      {27.0, 30.0, nan, 0xFF000000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Hct::from(c.hue, c.chroma, c.tone).toArgb(), c.argb)
        << "hue " << c.hue << " chroma " << c.chroma << " tone " << c.tone;
  }
}

TEST(TonalPalette, TonesKeepHueAndChromaAtTheRequestedLightness) {
  struct Case { double hue; double chroma; };
  for (const Case c : {Case{24.58, 36.0}, Case{298.98, 16.0}, Case{84.58, 24.0}, Case{25.0, 84.0},
                       Case{252.96, 8.0}}) {
    const TonalPalette palette(c.hue, c.chroma);
    EXPECT_EQ(palette.tone(0), 0xFF000000u);
    EXPECT_EQ(palette.tone(100), 0xFFFFFFFFu);
    double previousTone = 0.0;
    for (const double tone : {10.0, 20.0, 30.0, 40.0, 50.0, 60.0, 70.0, 80.0, 90.0, 95.0, 98.0}) {
      const Hct hct = Hct::fromArgb(palette.tone(tone));
      SCOPED_TRACE(testing::Message() << "hue " << c.hue << " chroma " << c.chroma << " tone " << tone);
      EXPECT_NEAR(hct.tone(), tone, 0.5);
      EXPECT_GT(hct.tone(), previousTone);
      EXPECT_LE(hct.chroma(), c.chroma + 2.5);
      if (hct.chroma() > 10.0) {
        EXPECT_LT(hueDistance(hct.hue(), c.hue), 2.0);
      }
      previousTone = hct.tone();
    }
  }
}

TEST(TonalPalette, KnownTones) {
  struct Case { double hue; double chroma; double tone; uint32_t argb; };
  // The seeds of the reference schemes are themselves tones of their own hue and chroma.
  const Case cases[] = {
      {Hct::fromArgb(0xFF6750A4).hue(), Hct::fromArgb(0xFF6750A4).chroma(), Hct::fromArgb(0xFF6750A4).tone(), 0xFF6750A4},
      {Hct::fromArgb(0xFF2B4D70).hue(), Hct::fromArgb(0xFF2B4D70).chroma(), Hct::fromArgb(0xFF2B4D70).tone(), 0xFF2B4D70},
      {0.0, 0.0, 50.0, 0xFF777777},
      {123.0, 0.0, 100.0, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TonalPalette(c.hue, c.chroma).tone(c.tone), c.argb) << std::hex << c.argb;
  }
}
