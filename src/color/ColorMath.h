#pragma once

#include <array>
#include <cstdint>

// sRGB, CIE XYZ and L* conversions shared by the CAM16 and HCT code.
// Linear RGB and Y are on a 0..100 scale; L* runs 0..100.
namespace colormath {

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

Vec3 multiply(const Vec3& row, const Mat3& matrix);

// Linear RGB components give Y in this proportion.
inline constexpr Vec3 kYFromLinrgb = {0.2126, 0.7152, 0.0722};

uint32_t argbFromRgb(int red, int green, int blue);
int redOf(uint32_t argb);
int greenOf(uint32_t argb);
int blueOf(uint32_t argb);

double linearized(int component);
// Rounded and clamped to 0..255.
int delinearized(double linear);
double trueDelinearized(double linear);

uint32_t argbFromLinrgb(const Vec3& linrgb);
Vec3 linrgbFromArgb(uint32_t argb);

double yFromLstar(double lstar);
double lstarFromY(double y);
double lstarFromArgb(uint32_t argb);
// The grey of that lightness.
uint32_t argbFromLstar(double lstar);

double sanitizeDegrees(double degrees);
double signum(double value);

} // namespace colormath
