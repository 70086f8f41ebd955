#pragma once

#include <cstdint>

// A colour as CAM16 hue and chroma plus L* tone, always held as a displayable sRGB colour.
class Hct {
public:
  // The sRGB colour nearest to the request: hue and tone are kept, chroma is reduced to what
  // the gamut allows.
  static Hct from(double hue, double chroma, double tone);
  static Hct fromArgb(uint32_t argb);

  double hue() const { return _hue; }
  double chroma() const { return _chroma; }
  double tone() const { return _tone; }
  uint32_t toArgb() const { return _argb; }

private:
  explicit Hct(uint32_t argb);

  double _hue = 0.0;
  double _chroma = 0.0;
  double _tone = 0.0;
  uint32_t _argb = 0;
};
