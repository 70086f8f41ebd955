#pragma once

#include "map/Camera.h"
#include "platform/Clock.h"

#include <QPointF>
#include <QSizeF>

#include <functional>

// What gesture handlers may do to the view they serve.
class GestureTarget {
 public:
  virtual ~GestureTarget() = default;
  virtual Camera camera() const = 0;
  virtual QSizeF viewSize() const = 0;
  virtual void moveCamera(const Camera& camera) = 0;
  virtual Clock& clock() = 0;
  // Calls `step` with the clock's time on every frame until it returns false. Starting another
  // animation or a new gesture stops a running one.
  virtual void animate(std::function<bool(qint64 nowMs)> step) = 0;
  virtual void stopAnimation() = 0;
  virtual void reportTap(QPointF screenPos) = 0;
  // A drag or its fling came to rest: the view may move the camera by a fraction of a pixel.
  virtual void panEnded() = 0;
};
