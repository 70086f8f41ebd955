#pragma once

#include "map/Camera.h"
#include "map/PolygonPainter.h"

#include <QImage>
#include <QObject>
#include <QRect>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

// What a render job paints: every vector layer's snapshot, bottom to top, as `camera` shows it on
// an image of `size` logical pixels at `pixelRatio`; with `parts`, only those rectangles of it.
struct VectorScene {
  Camera camera;
  QSizeF size;
  qreal pixelRatio = 1.0;
  std::vector<std::shared_ptr<const PolygonSnapshot>> layers;
  std::vector<QRect> parts;  // logical pixels of the image; none: the whole image
};

// What a job made: the whole image, or each part with its place in device pixels.
struct VectorRender {
  quint64 id = 0;
  QImage image;
  std::vector<std::pair<QRect, QImage>> parts;
};

// Renders scenes on a thread of its own and hands each result to `landed` on the thread of
// `receiver`, through its event loop. A request makes every earlier one stale: a stale job not yet
// started is skipped, a running one stops between layers, and a stale result is never handed over.
// Nothing waits for a job: one still running when the renderer goes finishes alone, unheard.
class VectorRenderer {
 public:
  using Landed = std::function<void(VectorRender)>;

  VectorRenderer(QObject* receiver, Landed landed);
  ~VectorRenderer();
  VectorRenderer(const VectorRenderer&) = delete;
  VectorRenderer& operator=(const VectorRenderer&) = delete;

  // The id its result will carry.
  quint64 request(VectorScene scene);

  // The one thread every view's jobs run on, in the order asked: the rings' per-level caches are
  // filled by whoever paints them, one painter at a time. Not Qt's global pool, whose threads the
  // raster engine borrows for wide fills while a job paints.
  static QThreadPool& pool();

 private:
  struct Channel;
  std::shared_ptr<Channel> m_channel;
};
