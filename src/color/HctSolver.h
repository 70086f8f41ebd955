#pragma once

#include <cstdint>

// The sRGB colour of the given CAM16 hue (degrees) and L* tone whose CAM16 chroma is closest to
// `chroma`; when that chroma is out of gamut, the most chromatic colour of that hue and tone.
// Tones beyond 0..100 give black or white; NaN anywhere, or an infinite hue, gives black.
uint32_t solveHct(double hueDegrees, double chroma, double tone);
