#include "map/Camera.h"

#include "geo/Mercator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

double finiteOr(double value, double fallback) { return std::isfinite(value) ? value : fallback; }

}  // namespace

Camera clampCamera(Camera camera, const Camera& fallback) {
  camera.centre.latitude = std::clamp(finiteOr(camera.centre.latitude, fallback.centre.latitude),
                                      -kMercatorMaxLatitude, kMercatorMaxLatitude);
  camera.centre.longitude = finiteOr(camera.centre.longitude, fallback.centre.longitude);
  camera.zoom = std::max(0.0, finiteOr(camera.zoom, fallback.zoom));
  camera.rotation = finiteOr(camera.rotation, fallback.rotation);
  return camera;
}

Camera fitCamera(const GeoBounds& bounds, const Padding& padding, QSizeF viewSize,
                 double rotation) {
  const auto clampLat = [](double lat) {
    return std::clamp(lat, -kMercatorMaxLatitude, kMercatorMaxLatitude);
  };
  const WorldPoint sw = mercatorProject({clampLat(bounds.south()), bounds.west()}, 0.0);
  const WorldPoint ne = mercatorProject({clampLat(bounds.north()), bounds.east()}, 0.0);
  if (!std::isfinite(sw.x) || !std::isfinite(sw.y) || !std::isfinite(ne.x) ||
      !std::isfinite(ne.y) || !std::isfinite(rotation)) {
    return {};
  }

  // Extent at zoom 0 as the rotated view sees it.
  const double angle = rotation * std::numbers::pi / 180.0;
  const double c = std::abs(std::cos(angle));
  const double s = std::abs(std::sin(angle));
  const double w = std::abs(ne.x - sw.x);
  const double h = std::abs(sw.y - ne.y);
  const double extentW = w * c + h * s;
  const double extentH = w * s + h * c;

  const double availW = viewSize.width() - padding.left - padding.right;
  const double availH = viewSize.height() - padding.top - padding.bottom;
  double zoom = 0.0;
  if (availW > 0.0 && availH > 0.0) {
    double scale = std::min(extentW > 0.0 ? availW / extentW : HUGE_VAL,
                            extentH > 0.0 ? availH / extentH : HUGE_VAL);
    zoom = std::isfinite(scale) ? std::max(0.0, std::log2(scale)) : kPointFitZoom;
  }

  // The rectangle's centre sits at the centre of the padded area: shift the camera by half the
  // padding difference, turned from screen into world directions.
  const double k = mercatorScale(zoom) / mercatorScale(0.0);
  const double dxScreen = (padding.right - padding.left) / 2.0;
  const double dyScreen = (padding.bottom - padding.top) / 2.0;
  const double cosA = std::cos(angle);
  const double sinA = std::sin(angle);
  const double dxWorld = cosA * dxScreen + sinA * dyScreen;
  const double dyWorld = -sinA * dxScreen + cosA * dyScreen;
  const WorldPoint centre{(sw.x + ne.x) / 2.0 * k + dxWorld, (sw.y + ne.y) / 2.0 * k + dyWorld};
  Camera camera{mercatorUnproject(centre, zoom), zoom, rotation};
  return clampCamera(camera);
}
