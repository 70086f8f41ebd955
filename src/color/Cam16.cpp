#include "color/Cam16.h"

#include "color/ViewingConditions.h"

#include <cmath>
#include <numbers>

Cam16 Cam16::fromArgb(uint32_t argb) {
  const ViewingConditions& vc = ViewingConditions::standard();
  const colormath::Vec3 xyz = colormath::multiply(colormath::linrgbFromArgb(argb), kSrgbToXyz);
  const colormath::Vec3 cone = colormath::multiply(xyz, kXyzToCam16Rgb);

  colormath::Vec3 adapted{};
  for (std::size_t i = 0; i < 3; ++i) {
    const double discounted = vc.rgbD[i] * cone[i];
    const double factor = std::pow(vc.fl * std::abs(discounted) / 100.0, 0.42);
    adapted[i] = colormath::signum(discounted) * 400.0 * factor / (factor + 27.13);
  }
  const auto [rA, gA, bA] = adapted;

  const double a = (11.0 * rA + -12.0 * gA + bA) / 11.0;
  const double b = (rA + gA - 2.0 * bA) / 9.0;
  const double u = (20.0 * rA + 20.0 * gA + 21.0 * bA) / 20.0;
  const double p2 = (40.0 * rA + 20.0 * gA + bA) / 20.0;

  const double atanDegrees = std::atan2(b, a) * 180.0 / std::numbers::pi;
  const double hue = atanDegrees < 0.0     ? atanDegrees + 360.0
                     : atanDegrees >= 360.0 ? atanDegrees - 360.0
                                            : atanDegrees;

  const double ac = p2 * vc.nbb;
  const double j = 100.0 * std::pow(ac / vc.aw, vc.c * vc.z);

  const double huePrime = hue < 20.14 ? hue + 360.0 : hue;
  const double eHue = 0.25 * (std::cos(huePrime * std::numbers::pi / 180.0 + 2.0) + 3.8);
  const double p1 = 50000.0 / 13.0 * eHue * vc.nc * vc.ncb;
  const double t = p1 * std::sqrt(a * a + b * b) / (u + 0.305);
  const double alpha = std::pow(t, 0.9) * std::pow(1.64 - std::pow(0.29, vc.n), 0.73);
  const double chroma = alpha * std::sqrt(j / 100.0);
  return Cam16{hue, chroma};
}
