#include "color/ColorScheme.h"

#include "color/ColorMath.h"
#include "color/Hct.h"
#include "color/TonalPalette.h"

// Tonal spot: a calm primary of the seed's hue, a muted secondary, a tertiary turned 60 degrees,
// near-grey neutrals, and the fixed red error palette. The scheme's contrast adjustments look at
// tones alone, and at standard contrast they leave every light role at its base tone, so each
// role is read straight from its palette.
ColorScheme ColorScheme::fromSeed(uint32_t argb) {
  const double hue = Hct::fromArgb(argb).hue();
  const TonalPalette primary(hue, 36.0);
  const TonalPalette secondary(hue, 16.0);
  const TonalPalette tertiary(colormath::sanitizeDegrees(hue + 60.0), 24.0);
  const TonalPalette neutral(hue, 6.0);
  const TonalPalette neutralVariant(hue, 8.0);
  const TonalPalette error(25.0, 84.0);

  ColorScheme s;
  s.primary = primary.tone(40);
  s.onPrimary = primary.tone(100);
  s.primaryContainer = primary.tone(90);
  s.onPrimaryContainer = primary.tone(30);
  s.secondary = secondary.tone(40);
  s.onSecondary = secondary.tone(100);
  s.secondaryContainer = secondary.tone(90);
  s.onSecondaryContainer = secondary.tone(30);
  s.tertiary = tertiary.tone(40);
  s.onTertiary = tertiary.tone(100);
  s.tertiaryContainer = tertiary.tone(90);
  s.onTertiaryContainer = tertiary.tone(30);
  s.error = error.tone(40);
  s.onError = error.tone(100);
  s.errorContainer = error.tone(90);
  s.onErrorContainer = error.tone(30);
  s.background = neutral.tone(98);
  s.onBackground = neutral.tone(10);
  s.surface = neutral.tone(98);
  s.onSurface = neutral.tone(10);
  s.surfaceVariant = neutralVariant.tone(90);
  s.onSurfaceVariant = neutralVariant.tone(30);
  s.surfaceDim = neutral.tone(87);
  s.surfaceBright = neutral.tone(98);
  s.surfaceContainerLowest = neutral.tone(100);
  s.surfaceContainerLow = neutral.tone(96);
  s.surfaceContainer = neutral.tone(94);
  s.surfaceContainerHigh = neutral.tone(92);
  s.surfaceContainerHighest = neutral.tone(90);
  s.outline = neutralVariant.tone(50);
  s.outlineVariant = neutralVariant.tone(80);
  s.inverseSurface = neutral.tone(20);
  s.inverseOnSurface = neutral.tone(95);
  s.inversePrimary = primary.tone(80);
  s.shadow = neutral.tone(0);
  s.scrim = neutral.tone(0);
  s.surfaceTint = primary.tone(40);
  s.primaryFixed = primary.tone(90);
  s.primaryFixedDim = primary.tone(80);
  s.onPrimaryFixed = primary.tone(10);
  s.onPrimaryFixedVariant = primary.tone(30);
  s.secondaryFixed = secondary.tone(90);
  s.secondaryFixedDim = secondary.tone(80);
  s.onSecondaryFixed = secondary.tone(10);
  s.onSecondaryFixedVariant = secondary.tone(30);
  s.tertiaryFixed = tertiary.tone(90);
  s.tertiaryFixedDim = tertiary.tone(80);
  s.onTertiaryFixed = tertiary.tone(10);
  s.onTertiaryFixedVariant = tertiary.tone(30);
  return s;
}
