#pragma once

#include "geo/GeoTypes.h"

#include <QSizeF>

// What the map shows: a centre, a zoom (never below 0) and a clockwise rotation in degrees.
struct Camera {
  GeoPoint centre;
  double zoom = 0.0;
  double rotation = 0.0;

  friend bool operator==(const Camera&, const Camera&) = default;
};

// Logical pixels kept free along each edge of the view when fitting.
struct Padding {
  double left = 0.0;
  double top = 0.0;
  double right = 0.0;
  double bottom = 0.0;
};

// Zoom used when a fit has no extent to measure (a single point): the deepest tile zoom.
inline constexpr double kPointFitZoom = 19.0;

// Keeps a camera drawable: zoom at least 0, centre latitude within the projection's limit.
// Non-finite values fall back to those of `fallback`.
Camera clampCamera(Camera camera, const Camera& fallback = {});

// The largest zoom (unrounded, at least 0) at which `bounds` fits the view less the padding,
// centred in the padded area. A view no larger than the padding gives zoom 0; non-finite bounds
// give the default camera.
Camera fitCamera(const GeoBounds& bounds, const Padding& padding, QSizeF viewSize,
                 double rotation = 0.0);
