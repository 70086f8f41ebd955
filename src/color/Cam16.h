#pragma once

#include <cstdint>

// CAM16 appearance of an sRGB colour under the standard viewing conditions.
struct Cam16 {
  double hue = 0.0;    // degrees, 0 <= hue < 360
  double chroma = 0.0;

  static Cam16 fromArgb(uint32_t argb);
};
