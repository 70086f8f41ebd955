#pragma once

#include <cstdint>

// All tones of one CAM16 hue and chroma.
class TonalPalette {
public:
  TonalPalette(double hue, double chroma) : _hue(hue), _chroma(chroma) {}

  double hue() const { return _hue; }
  double chroma() const { return _chroma; }
  // Tone 0 is black and 100 white; in between, the palette's hue at the nearest chroma
  // the gamut allows.
  uint32_t tone(double tone) const;

private:
  double _hue;
  double _chroma;
};
