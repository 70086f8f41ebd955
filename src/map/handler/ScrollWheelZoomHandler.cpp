#include "map/handler/ScrollWheelZoomHandler.h"

#include "map/MapTransform.h"

#include <QWheelEvent>

#include <algorithm>

double ScrollWheelZoomHandler::scrollPixels(const QWheelEvent& event) {
  // Qt reports scrolling away from the user (content moving down) as positive.
  if (!event.pixelDelta().isNull()) return -double(event.pixelDelta().y());
  return -double(event.angleDelta().y());
}

void ScrollWheelZoomHandler::wheel(const QWheelEvent& event) {
  const double pixels = scrollPixels(event);
  if (pixels == 0.0) return;
  const Camera c = m_target.camera();
  const QSizeF view = m_target.viewSize();
  const QPointF pos = event.position();
  const GeoPoint anchor = MapTransform(c, view).screenToGeo(pos);
  const double zoom = std::max(0.0, c.zoom + kZoomPerPixel * pixels);
  m_target.moveCamera(MapTransform::placing(anchor, pos, zoom, c.rotation, view));
}
