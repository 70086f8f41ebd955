#pragma once

#include "map/Camera.h"

#include <QPointer>

#include <optional>

class MapView;

// What a screen holds to read and move the camera of the view it is attached to.
class MapController {
 public:
  void attach(MapView* view);
  bool isAttached() const { return !m_view.isNull(); }
  // The attached view, for wiring its signals and layers; nullptr once it is gone.
  MapView* view() const;

  // None while no view is attached.
  std::optional<Camera> camera() const;
  // Jumps the camera at once; returns false (and does nothing) while no view is attached.
  bool fitCamera(const GeoBounds& bounds, const Padding& padding);

 private:
  QPointer<MapView> m_view;
};
