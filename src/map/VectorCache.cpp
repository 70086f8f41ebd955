/*
 * Keeps one rendered image with its camera, view size and version, and works out how later frames
 * can reuse it. A scene from sceneFor() is rendered elsewhere and stored by adopt(), after which
 * partsScene() and mend() refresh pieces in place. The reuse tests rest on shiftOf(), and paint()
 * falls back to a full transform when no usable whole-pixel shift exists.
 */
#include "map/VectorCache.h"

#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {

// Shared by wholeShift() and alignedCamera(), so a shift the first takes as on the grid is one the
// second leaves alone.
constexpr double kPixelTolerance = 1e-6;

QSizeF withMargin(QSizeF view) {
  return {view.width() + 2 * VectorCache::kMargin, view.height() + 2 * VectorCache::kMargin};
}

}  // namespace

QSizeF VectorCache::imageSize() const { return withMargin(m_viewSize); }

VectorScene VectorCache::sceneFor(const MapTransform& transform, qreal pixelRatio) {
  return {transform.camera(), withMargin(transform.viewSize()), pixelRatio, {}, {}};
}

void VectorCache::adopt(const VectorScene& scene, QImage image, quint64 version) {
  m_camera = scene.camera;
  // The scene's size includes the margin on both sides: 1512 wide means a view of 1000.
  m_viewSize = scene.size - QSizeF(2 * kMargin, 2 * kMargin);
  m_version = version;
  m_image = std::move(image);
}

void VectorCache::mend(const std::vector<std::pair<QRect, QImage>>& parts, quint64 version) {
  m_version = version;
  if (parts.empty()) return;
  QPainter painter(&m_image);
  // Source replaces the old pixels, alpha included; blending would let them show through
  // translucent new ones.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  for (const auto& [pixels, part] : parts) {
    // The rectangles are in device pixels but the painter works in logical ones: 300 at ratio 2 is
    // drawn at 150.
    painter.drawImage(QPointF(pixels.topLeft()) / m_image.devicePixelRatio(), part);
  }
}

std::optional<VectorScene> VectorCache::partsScene(const std::vector<std::pair<QRectF, double>>& areas) const {
  if (!m_camera) return std::nullopt;
  VectorScene scene{*m_camera, imageSize(), m_image.devicePixelRatio(), {}, {}};
  const MapTransform wide(*m_camera, scene.size);
  const QRect all(QPoint(0, 0), scene.size.toSize());
  for (const auto& [area, margin] : areas) {
    const QRect part = wide.screenPixelsOf(area, margin) & all;
    if (!part.isEmpty() && std::find(scene.parts.begin(), scene.parts.end(), part) == scene.parts.end()) {
      scene.parts.push_back(part);
    }
  }
  // Holds no parts when the areas miss the image, and VectorRenderer::request() takes an empty
  // list as an order for the whole image.
  return scene;
}

std::optional<QPointF> VectorCache::shiftOf(const MapTransform& transform) const {
  const Camera& camera = transform.camera();
  const QSizeF view = transform.viewSize();
  if (!m_camera || m_camera->zoom != camera.zoom || m_camera->rotation != camera.rotation || m_viewSize != view) {
    return std::nullopt;
  }
  return transform.geoToScreen(m_camera->centre) - QPointF(view.width() / 2.0, view.height() / 2.0);
}

std::optional<QPoint> VectorCache::wholeShift(const MapTransform& transform, qreal pixelRatio,
                                              bool approximate) const {
  if (m_image.devicePixelRatio() != pixelRatio) return std::nullopt;
  const std::optional<QPointF> shift = shiftOf(transform);
  if (!shift) return std::nullopt;
  const QPointF whole(std::round(shift->x()), std::round(shift->y()));
  const bool onGrid = std::abs(shift->x() - whole.x()) < kPixelTolerance &&
                      std::abs(shift->y() - whole.y()) < kPixelTolerance;
  if (!onGrid && !approximate) return std::nullopt;
  return whole.toPoint();
}

bool VectorCache::fits(const MapTransform& transform, qreal pixelRatio, bool approximate) const {
  const std::optional<QPoint> shift = wholeShift(transform, pixelRatio, approximate);
  // A shift of 128 still passes and leaves 128 pixels of margin ahead; 129 does not.
  return shift && std::abs(shift->x()) <= kMargin / 2 && std::abs(shift->y()) <= kMargin / 2;
}

std::optional<Camera> VectorCache::alignedCamera(const MapTransform& transform) const {
  const std::optional<QPointF> shift = shiftOf(transform);
  if (!shift) return std::nullopt;
  // A shift of 10.3 gives 0.3; moving the centre that far right brings the image's shift down to
  // 10.
  const QPointF off = *shift - QPointF(std::round(shift->x()), std::round(shift->y()));
  if (std::abs(off.x()) < kPixelTolerance && std::abs(off.y()) < kPixelTolerance) return std::nullopt;
  const QSizeF view = transform.viewSize();
  Camera aligned = transform.camera();
  aligned.centre = transform.screenToGeo(QPointF(view.width() / 2.0, view.height() / 2.0) + off);
  return aligned;
}

void VectorCache::paint(QPainter& painter, const MapTransform& transform, bool approximate) const {
  if (!m_camera) return;
  const qreal ratio = painter.device()->devicePixelRatioF();
  if (const std::optional<QPoint> shift = wholeShift(transform, ratio, approximate)) {
    painter.drawImage(QPointF(*shift - QPoint(kMargin, kMargin)), m_image);
    return;
  }
  const QTransform cached = MapTransform(*m_camera, imageSize()).worldToScreen(0.0);
  const QTransform now = transform.worldToScreen(0.0);
  painter.save();
  // Qt applies the left factor first: image to world, then world to the current screen, on top of
  // the painter's own transform.
  painter.setTransform(cached.inverted() * now, true);
  painter.drawImage(QPointF(0, 0), m_image);
  painter.restore();
}
