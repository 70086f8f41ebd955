#pragma once

#include "color/ColorMath.h"

// CAM16 viewing conditions: the precomputed factors of one viewing environment.
struct ViewingConditions {
  double n = 0.0;
  double aw = 0.0;
  double nbb = 0.0;
  double ncb = 0.0;
  double c = 0.0;
  double nc = 0.0;
  colormath::Vec3 rgbD{};
  double fl = 0.0;
  double z = 0.0;

  // sRGB viewing: D65 white, a 50 L* background, average surround, no discounting.
  static const ViewingConditions& standard();
};

// XYZ to the CAM16 cone space.
inline constexpr colormath::Mat3 kXyzToCam16Rgb = {{
    {0.401288, 0.650173, -0.051461},
    {-0.250268, 1.204414, 0.045854},
    {-0.002079, 0.048952, 0.953127},
}};

// Linear sRGB to XYZ (D65).
inline constexpr colormath::Mat3 kSrgbToXyz = {{
    {0.41233895, 0.35762064, 0.18051042},
    {0.2126, 0.7152, 0.0722},
    {0.01932141, 0.11916382, 0.95034478},
}};
