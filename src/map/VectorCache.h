#pragma once

#include "map/MapLayer.h"

#include <QImage>

#include <optional>
#include <vector>

// The vector layers rendered once into an image a margin larger than the view. While only the
// centre moves, by whole pixels or during an animation, frames shift that image instead of
// painting the layers again.
class VectorCache {
 public:
  static constexpr int kMargin = 256;

  void invalidate() { m_camera.reset(); }
  // Marks `worldArea` (world pixels at zoom 0) grown by `screenMargin` pixels for repainting the
  // next time the image is used; false when there is no image to mend.
  bool invalidate(const QRectF& worldArea, double screenMargin);
  // Paints `layers` as seen through `transform`. With `approximate`, a shift off the pixel grid
  // (at most half a pixel) is accepted too.
  void paint(QPainter& painter, const MapTransform& transform, const std::vector<MapLayer*>& layers,
             bool approximate);
  // How often the layers have been painted afresh, whole or in part.
  qint64 renderCount() const { return m_renders; }
  qint64 partialRenderCount() const { return m_partialRenders; }

 private:
  // Scales, turns and shifts the cached image onto the view; false when it would not cover it.
  bool paintTransformed(QPainter& painter, const MapTransform& transform,
                        const std::vector<MapLayer*>& layers);
  // Paints the marked part of the image again.
  void mend(const std::vector<MapLayer*>& layers);
  QSizeF imageSize() const;

  std::optional<Camera> m_camera;
  QSizeF m_viewSize;
  QImage m_image;
  QRect m_stale;  // part of the image to paint again, in image pixels before scaling
  qint64 m_renders = 0;
  qint64 m_partialRenders = 0;
};
