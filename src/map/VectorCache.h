#pragma once

#include "map/MapTransform.h"
#include "map/VectorRenderer.h"

#include <QImage>
#include <QPainter>

#include <optional>
#include <vector>

// The newest finished image of the vector layers, rendered a margin larger than the view, and how a
// frame shows it: shifted by whole pixels while only the centre moved, else scaled, turned and
// shifted onto the current camera until a fresh image lands.
class VectorCache {
 public:
  static constexpr int kMargin = 256;

  // The scene whose image shows `transform` on a device of `pixelRatio`, layers still to be added.
  static VectorScene sceneFor(const MapTransform& transform, qreal pixelRatio);

  bool hasImage() const { return m_camera.has_value(); }
  // The layers' version the image shows.
  quint64 version() const { return m_version; }
  // Takes a whole image rendered from `scene`, showing the layers at `version`.
  void adopt(const VectorScene& scene, QImage image, quint64 version);
  // Copies parts rendered at the image's own camera into it.
  void mend(const std::vector<std::pair<QRect, QImage>>& parts, quint64 version);
  // A scene of the parts of the image within the world areas (world pixels at zoom 0, each grown
  // by its screen margin), seen as the image sees them; nothing without an image.
  std::optional<VectorScene> partsScene(const std::vector<std::pair<QRectF, double>>& areas) const;

  // Whether frames at `transform` show the image shifted by whole pixels, with the margin ahead
  // still at least half there. With `approximate`, a shift off the pixel grid (at most half a
  // pixel) counts too.
  bool fits(const MapTransform& transform, qreal pixelRatio, bool approximate) const;
  // Paints the image as `transform` sees it, as far as it reaches.
  void paint(QPainter& painter, const MapTransform& transform, bool approximate) const;

  // The camera nearest to `transform`'s that shifts the image by whole pixels, when it is only a
  // fraction of a pixel away from one: where a pan comes to rest, the frame then moves the image
  // instead of waiting for a new one. Nothing when the camera is on the grid already or zoomed or
  // turned away from the image.
  std::optional<Camera> alignedCamera(const MapTransform& transform) const;

  const QImage& image() const { return m_image; }

 private:
  // Where the image's centre lies on screen from the view's centre, when the image was rendered at
  // the camera's zoom and rotation for a view of this size.
  std::optional<QPointF> shiftOf(const MapTransform& transform) const;
  // The shift rounded to whole pixels, when frames can use it as it is.
  std::optional<QPoint> wholeShift(const MapTransform& transform, qreal pixelRatio, bool approximate) const;
  QSizeF imageSize() const;

  std::optional<Camera> m_camera;
  QSizeF m_viewSize;
  QImage m_image;
  quint64 m_version = 0;
};
