#include "map/handler/DoubleClickZoomHandler.h"

#include "map/MapTransform.h"

#include <algorithm>

void DoubleClickZoomHandler::doubleClick(QPointF pos) {
  const Camera start = m_target.camera();
  const GeoPoint anchor = MapTransform(start, m_target.viewSize()).screenToGeo(pos);
  const qint64 begin = m_target.clock().nowMs();
  GestureTarget& target = m_target;
  target.animate([&target, start, anchor, pos, begin](qint64 now) {
    const double progress = std::clamp(double(now - begin) / kDurationMs, 0.0, 1.0);
    target.moveCamera(MapTransform::placing(anchor, pos, start.zoom + progress,
                                            target.camera().rotation, target.viewSize()));
    return progress < 1.0;
  });
}
