#include "map/MapController.h"

#include "map/MapView.h"

void MapController::attach(MapView* view) { m_view = view; }

std::optional<Camera> MapController::camera() const {
  if (!m_view) return std::nullopt;
  return m_view->camera();
}

MapView* MapController::view() const { return m_view; }

bool MapController::fitCamera(const GeoBounds& bounds, const Padding& padding) {
  if (!m_view) return false;
  m_view->fitCamera(bounds, padding);
  return true;
}
