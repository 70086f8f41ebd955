#include "color/ViewingConditions.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

double lerp(double start, double stop, double amount) { return (1.0 - amount) * start + amount * stop; }

ViewingConditions makeStandard() {
  const colormath::Vec3 whitePoint = {95.047, 100.0, 108.883};
  const double adaptingLuminance = 200.0 / std::numbers::pi * colormath::yFromLstar(50.0) / 100.0;
  const double backgroundLstar = 50.0;
  const double surround = 2.0;

  const colormath::Vec3 rgbW = colormath::multiply(whitePoint, kXyzToCam16Rgb);
  const double f = 0.8 + surround / 10.0;
  const double c = f >= 0.9 ? lerp(0.59, 0.69, (f - 0.9) * 10.0) : lerp(0.525, 0.59, (f - 0.8) * 10.0);
  const double d = std::clamp(
      f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0)), 0.0, 1.0);

  ViewingConditions vc;
  for (std::size_t i = 0; i < 3; ++i) {
    vc.rgbD[i] = d * (100.0 / rgbW[i]) + 1.0 - d;
  }
  const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
  const double k4 = k * k * k * k;
  const double k4F = 1.0 - k4;
  vc.fl = k4 * adaptingLuminance + 0.1 * k4F * k4F * std::cbrt(5.0 * adaptingLuminance);
  vc.n = colormath::yFromLstar(backgroundLstar) / whitePoint[1];
  vc.z = 1.48 + std::sqrt(vc.n);
  vc.nbb = 0.725 / std::pow(vc.n, 0.2);
  vc.ncb = vc.nbb;
  vc.c = c;
  vc.nc = f;

  colormath::Vec3 rgbA{};
  for (std::size_t i = 0; i < 3; ++i) {
    const double factor = std::pow(vc.fl * vc.rgbD[i] * rgbW[i] / 100.0, 0.42);
    rgbA[i] = 400.0 * factor / (factor + 27.13);
  }
  vc.aw = (2.0 * rgbA[0] + rgbA[1] + 0.05 * rgbA[2]) * vc.nbb;
  return vc;
}

} // namespace

const ViewingConditions& ViewingConditions::standard() {
  static const ViewingConditions conditions = makeStandard();
  return conditions;
}
