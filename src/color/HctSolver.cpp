#include "color/HctSolver.h"

#include "color/ColorMath.h"
#include "color/ViewingConditions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>

using colormath::Mat3;
using colormath::Vec3;

namespace {

// Linear RGB to adapted cone responses (discounted and scaled by FL) and back, for the
// standard viewing conditions.
constexpr Mat3 kScaledDiscountFromLinrgb = {{
    {0.001200833568784504, 0.002389694492170889, 0.0002795742885861124},
    {0.0005891086651375999, 0.0029785502573438758, 0.0003270666104008398},
    {0.00010146692491640572, 0.0005364214359186694, 0.0032979401770712076},
}};

constexpr Mat3 kLinrgbFromScaledDiscount = {{
    {1373.2198709594231, -1100.4251190754821, -7.278681089101213},
    {-271.815969077903, 559.6580465940733, -32.46047482791194},
    {1.9622899599665666, -57.173814538844006, 308.7233197812385},
}};

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Linear values half-way between neighbouring 8-bit sRGB codes: plane i lies between code i
// and code i + 1.
const std::array<double, 255>& criticalPlanes() {
  static const std::array<double, 255> planes = [] {
    std::array<double, 255> values{};
    for (std::size_t i = 0; i < values.size(); ++i) {
      const double normalized = (static_cast<double>(i) + 0.5) / 255.0;
      values[i] = normalized <= 0.040449936 ? normalized / 12.92 * 100.0
                                            : std::pow((normalized + 0.055) / 1.055, 2.4) * 100.0;
    }
    return values;
  }();
  return planes;
}

double sanitizeRadians(double angle) { return std::fmod(angle + std::numbers::pi * 8.0, kTwoPi); }

double chromaticAdaptation(double component) {
  const double af = std::pow(std::abs(component), 0.42);
  return colormath::signum(component) * 400.0 * af / (af + 27.13);
}

double inverseChromaticAdaptation(double adapted) {
  const double adaptedAbs = std::abs(adapted);
  const double base = std::max(0.0, 27.13 * adaptedAbs / (400.0 - adaptedAbs));
  return colormath::signum(adapted) * std::pow(base, 1.0 / 0.42);
}

double hueOf(const Vec3& linrgb) {
  const Vec3 scaledDiscount = colormath::multiply(linrgb, kScaledDiscountFromLinrgb);
  const double rA = chromaticAdaptation(scaledDiscount[0]);
  const double gA = chromaticAdaptation(scaledDiscount[1]);
  const double bA = chromaticAdaptation(scaledDiscount[2]);
  const double a = (11.0 * rA + -12.0 * gA + bA) / 11.0;
  const double b = (rA + gA - 2.0 * bA) / 9.0;
  return std::atan2(b, a);
}

bool areInCyclicOrder(double a, double b, double c) {
  return sanitizeRadians(b - a) < sanitizeRadians(c - a);
}

Vec3 lerpPoint(const Vec3& source, double t, const Vec3& target) {
  return {source[0] + (target[0] - source[0]) * t, source[1] + (target[1] - source[1]) * t,
          source[2] + (target[2] - source[2]) * t};
}

// The point of segment source-target whose `axis` coordinate is `coordinate`.
Vec3 setCoordinate(const Vec3& source, double coordinate, const Vec3& target, std::size_t axis) {
  const double t = (coordinate - source[axis]) / (target[axis] - source[axis]);
  return lerpPoint(source, t, target);
}

bool isBounded(double x) { return 0.0 <= x && x <= 100.0; }

// Vertex n (0..11) of the polygon where the plane of constant Y cuts the RGB cube: the edges are
// taken with two coordinates fixed at 0 or 100 and the third solved for; nullopt when the
// solution lies outside the cube.
std::optional<Vec3> nthVertex(double y, int n) {
  const auto [kR, kG, kB] = colormath::kYFromLinrgb;
  const double coordA = n % 4 <= 1 ? 0.0 : 100.0;
  const double coordB = n % 2 == 0 ? 0.0 : 100.0;
  if (n < 4) {
    const double r = (y - coordA * kG - coordB * kB) / kR;
    return isBounded(r) ? std::optional<Vec3>(Vec3{r, coordA, coordB}) : std::nullopt;
  }
  if (n < 8) {
    const double g = (y - coordB * kR - coordA * kB) / kG;
    return isBounded(g) ? std::optional<Vec3>(Vec3{coordB, g, coordA}) : std::nullopt;
  }
  const double b = (y - coordA * kR - coordB * kG) / kB;
  return isBounded(b) ? std::optional<Vec3>(Vec3{coordA, coordB, b}) : std::nullopt;
}

// The edge of the constant-Y polygon whose hues enclose `targetHue`.
std::pair<Vec3, Vec3> bisectToSegment(double y, double targetHue) {
  Vec3 left{-1.0, -1.0, -1.0};
  Vec3 right = left;
  double leftHue = 0.0;
  double rightHue = 0.0;
  bool initialized = false;
  bool uncut = true;
  for (int n = 0; n < 12; ++n) {
    const std::optional<Vec3> mid = nthVertex(y, n);
    if (!mid) {
      continue;
    }
    const double midHue = hueOf(*mid);
    if (!initialized) {
      left = right = *mid;
      leftHue = rightHue = midHue;
      initialized = true;
      continue;
    }
    if (uncut || areInCyclicOrder(leftHue, midHue, rightHue)) {
      uncut = false;
      if (areInCyclicOrder(leftHue, targetHue, midHue)) {
        right = *mid;
        rightHue = midHue;
      } else {
        left = *mid;
        leftHue = midHue;
      }
    }
  }
  return {left, right};
}

Vec3 midpoint(const Vec3& a, const Vec3& b) {
  return {(a[0] + b[0]) / 2.0, (a[1] + b[1]) / 2.0, (a[2] + b[2]) / 2.0};
}

int criticalPlaneBelow(double x) { return static_cast<int>(std::floor(x - 0.5)); }
int criticalPlaneAbove(double x) { return static_cast<int>(std::ceil(x - 0.5)); }

// Narrows the enclosing edge along each axis to neighbouring critical planes, so the midpoint
// rounds to the same sRGB colour as the exact gamut boundary point.
Vec3 bisectToLimit(double y, double targetHue) {
  auto [left, right] = bisectToSegment(y, targetHue);
  double leftHue = hueOf(left);
  for (std::size_t axis = 0; axis < 3; ++axis) {
    if (left[axis] == right[axis]) {
      continue;
    }
    int lPlane = -1;
    int rPlane = 255;
    if (left[axis] < right[axis]) {
      lPlane = criticalPlaneBelow(colormath::trueDelinearized(left[axis]));
      rPlane = criticalPlaneAbove(colormath::trueDelinearized(right[axis]));
    } else {
      lPlane = criticalPlaneAbove(colormath::trueDelinearized(left[axis]));
      rPlane = criticalPlaneBelow(colormath::trueDelinearized(right[axis]));
    }
    for (int i = 0; i < 8 && std::abs(rPlane - lPlane) > 1; ++i) {
      const int mPlane = static_cast<int>(std::floor((lPlane + rPlane) / 2.0));
      const double midPlaneCoordinate = criticalPlanes()[static_cast<std::size_t>(mPlane)];
      const Vec3 mid = setCoordinate(left, midPlaneCoordinate, right, axis);
      const double midHue = hueOf(mid);
      if (areInCyclicOrder(leftHue, targetHue, midHue)) {
        right = mid;
        rPlane = mPlane;
      } else {
        left = mid;
        leftHue = midHue;
        lPlane = mPlane;
      }
    }
  }
  return midpoint(left, right);
}

// Newton iteration on CAM16 lightness J until the colour's Y matches; nullopt when the colour
// leaves the sRGB gamut.
std::optional<uint32_t> findResultByJ(double hueRadians, double chroma, double y) {
  const ViewingConditions& vc = ViewingConditions::standard();
  double j = std::sqrt(y) * 11.0;
  const double tInnerCoeff = 1.0 / std::pow(1.64 - std::pow(0.29, vc.n), 0.73);
  const double eHue = 0.25 * (std::cos(hueRadians + 2.0) + 3.8);
  const double p1 = eHue * (50000.0 / 13.0) * vc.nc * vc.ncb;
  const double hSin = std::sin(hueRadians);
  const double hCos = std::cos(hueRadians);
  const auto [kR, kG, kB] = colormath::kYFromLinrgb;
  for (int round = 0; round < 5; ++round) {
    const double jNormalized = j / 100.0;
    const double alpha = chroma == 0.0 || j == 0.0 ? 0.0 : chroma / std::sqrt(jNormalized);
    const double t = std::pow(alpha * tInnerCoeff, 1.0 / 0.9);
    const double ac = vc.aw * std::pow(jNormalized, 1.0 / vc.c / vc.z);
    const double p2 = ac / vc.nbb;
    const double gamma = 23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11.0 * t * hCos + 108.0 * t * hSin);
    const double a = gamma * hCos;
    const double b = gamma * hSin;
    const double rA = (460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0;
    const double gA = (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0;
    const double bA = (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0;
    const Vec3 scaled = {inverseChromaticAdaptation(rA), inverseChromaticAdaptation(gA),
                         inverseChromaticAdaptation(bA)};
    const Vec3 linrgb = colormath::multiply(scaled, kLinrgbFromScaledDiscount);
    // Negative, or NaN once a huge chroma overflows: outside the gamut either way.
    if (!(linrgb[0] >= 0.0 && linrgb[1] >= 0.0 && linrgb[2] >= 0.0)) {
      return std::nullopt;
    }
    const double fnj = kR * linrgb[0] + kG * linrgb[1] + kB * linrgb[2];
    if (fnj <= 0.0) {
      return std::nullopt;
    }
    if (round == 4 || std::abs(fnj - y) < 0.002) {
      if (linrgb[0] > 100.01 || linrgb[1] > 100.01 || linrgb[2] > 100.01) {
        return std::nullopt;
      }
      return colormath::argbFromLinrgb(linrgb);
    }
    // 2 * fn(j) / j approximates the derivative fn'(j).
    j = j - (fnj - y) * j / (2.0 * fnj);
  }
  return std::nullopt;
}

} // namespace

uint32_t solveHct(double hueDegrees, double chroma, double tone) {
  if (!std::isfinite(hueDegrees) || std::isnan(chroma) || std::isnan(tone)) {
    return 0xFF000000u;
  }
  if (chroma < 0.0001 || tone < 0.0001 || tone > 99.9999) {
    return colormath::argbFromLstar(tone);
  }
  const double hueRadians = colormath::sanitizeDegrees(hueDegrees) / 180.0 * std::numbers::pi;
  const double y = colormath::yFromLstar(tone);
  if (const std::optional<uint32_t> exact = findResultByJ(hueRadians, chroma, y)) {
    return *exact;
  }
  return colormath::argbFromLinrgb(bisectToLimit(y, hueRadians));
}
