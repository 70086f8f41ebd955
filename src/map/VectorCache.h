#pragma once

#include "map/MapLayer.h"

#include <QFuture>
#include <QImage>
#include <QRegion>

#include <optional>
#include <vector>

// The vector layers rendered into an image a margin larger than the view. While only the centre
// moves, by whole pixels or during an animation, frames shift that image instead of painting the
// layers again. A frame paints only what it shows; the rest of the image is filled in later, a
// strip per refill step, or by a frame that comes to show it first.
class VectorCache {
 public:
  static constexpr int kMargin = 256;
  // Height of the strip a refill step paints, in logical pixels.
  static constexpr int kRefillRows = 128;

  void invalidate() { m_camera.reset(); }
  // Marks `worldArea` (world pixels at zoom 0) grown by `screenMargin` pixels for repainting the
  // next time the image is used; false when there is no image to mend.
  bool invalidate(const QRectF& worldArea, double screenMargin);
  // Paints `layers` as seen through `transform`. With `approximate`, a shift off the pixel grid
  // (at most half a pixel) is accepted too.
  void paint(QPainter& painter, const MapTransform& transform, const std::vector<MapLayer*>& layers,
             bool approximate);
  // The camera nearest to `transform`'s that shifts the image by whole pixels, when it is only a
  // fraction of a pixel away from one: where a pan comes to rest, the frame then moves the image
  // instead of painting it afresh. Nothing when the camera is on the grid already or zoomed or
  // turned away from the image.
  std::optional<Camera> alignedCamera(const MapTransform& transform) const;
  // Paints the next strip of the image still missing; false once nothing is missing.
  bool refill(const std::vector<MapLayer*>& layers);
  bool isComplete() const { return !m_camera || m_stale.isEmpty(); }
  // The image as it stands, its margin included.
  const QImage& image() const { return m_image; }

  // How often the layers have been painted afresh, whole or in part after a restyle.
  qint64 renderCount() const { return m_renders; }
  qint64 partialRenderCount() const { return m_partialRenders; }

 private:
  // Scales, turns and shifts the cached image onto the view; false when it would not cover it.
  bool paintTransformed(QPainter& painter, const MapTransform& transform,
                        const std::vector<MapLayer*>& layers);
  // Moves the image by `shift` pixels, so that it is centred on the view again.
  void recentre(QPoint shift);
  // Once the image starts to move, a worker allocates and touches the buffer it will move into:
  // faulting in its pages costs a whole frame's budget and more on a virtual machine.
  void prepareSpare();
  // Where the cached image's centre lies on screen from the view's centre, when the image was
  // painted at the camera's zoom and rotation for a view of this size.
  std::optional<QPointF> shiftOf(const MapTransform& transform) const;
  // Paints the missing part of the image within `needed` (image pixels before scaling); false
  // when none was missing there.
  bool mend(const std::vector<MapLayer*>& layers, const QRect& needed);
  QSizeF imageSize() const;
  QRect imageRect() const;

  std::optional<Camera> m_camera;
  QSizeF m_viewSize;
  QImage m_image;
  QImage m_spare;  // the image's next buffer when it is moved
  QFuture<QImage> m_spareJob;
  QRegion m_stale;  // part of the image missing or to paint again, in pixels before scaling
  qint64 m_renders = 0;
  qint64 m_partialRenders = 0;
};
