#include "color/ColorMath.h"

#include <algorithm>
#include <cmath>

namespace colormath {

namespace {

constexpr double kEpsilon = 216.0 / 24389.0;
constexpr double kKappa = 24389.0 / 27.0;

double labF(double t) {
  return t > kEpsilon ? std::pow(t, 1.0 / 3.0) : (kKappa * t + 16.0) / 116.0;
}

double labInvf(double ft) {
  const double ft3 = ft * ft * ft;
  return ft3 > kEpsilon ? ft3 : (116.0 * ft - 16.0) / kKappa;
}

} // namespace

Vec3 multiply(const Vec3& row, const Mat3& matrix) {
  Vec3 out{};
  for (std::size_t i = 0; i < 3; ++i) {
    out[i] = row[0] * matrix[i][0] + row[1] * matrix[i][1] + row[2] * matrix[i][2];
  }
  return out;
}

uint32_t argbFromRgb(int red, int green, int blue) {
  return 0xFF000000u | (static_cast<uint32_t>(red & 0xFF) << 16) |
         (static_cast<uint32_t>(green & 0xFF) << 8) | static_cast<uint32_t>(blue & 0xFF);
}

int redOf(uint32_t argb) { return static_cast<int>((argb >> 16) & 0xFF); }
int greenOf(uint32_t argb) { return static_cast<int>((argb >> 8) & 0xFF); }
int blueOf(uint32_t argb) { return static_cast<int>(argb & 0xFF); }

double linearized(int component) {
  const double normalized = component / 255.0;
  if (normalized <= 0.040449936) {
    return normalized / 12.92 * 100.0;
  }
  return std::pow((normalized + 0.055) / 1.055, 2.4) * 100.0;
}

double trueDelinearized(double linear) {
  const double normalized = linear / 100.0;
  const double encoded = normalized <= 0.0031308 ? normalized * 12.92
                                                 : 1.055 * std::pow(normalized, 1.0 / 2.4) - 0.055;
  return encoded * 255.0;
}

int delinearized(double linear) {
  // Half-way values round up, as the reference colour utilities do.
  const double rounded = std::floor(trueDelinearized(linear) + 0.5);
  return static_cast<int>(std::clamp(rounded, 0.0, 255.0));
}

uint32_t argbFromLinrgb(const Vec3& linrgb) {
  return argbFromRgb(delinearized(linrgb[0]), delinearized(linrgb[1]), delinearized(linrgb[2]));
}

Vec3 linrgbFromArgb(uint32_t argb) {
  return {linearized(redOf(argb)), linearized(greenOf(argb)), linearized(blueOf(argb))};
}

double yFromLstar(double lstar) { return 100.0 * labInvf((lstar + 16.0) / 116.0); }

double lstarFromY(double y) { return labF(y / 100.0) * 116.0 - 16.0; }

double lstarFromArgb(uint32_t argb) {
  const Vec3 linrgb = linrgbFromArgb(argb);
  const double y = kYFromLinrgb[0] * linrgb[0] + kYFromLinrgb[1] * linrgb[1] +
                   kYFromLinrgb[2] * linrgb[2];
  return lstarFromY(y);
}

uint32_t argbFromLstar(double lstar) {
  const int component = delinearized(yFromLstar(lstar));
  return argbFromRgb(component, component, component);
}

double sanitizeDegrees(double degrees) {
  const double wrapped = std::fmod(degrees, 360.0);
  return wrapped < 0.0 ? wrapped + 360.0 : wrapped;
}

double signum(double value) {
  if (value < 0.0) {
    return -1.0;
  }
  return value == 0.0 ? 0.0 : 1.0;
}

} // namespace colormath
