#include "map/VectorCache.h"

#include "map/FrameImage.h"

#include <QPolygonF>

#include <cmath>

namespace {

constexpr double kPixelTolerance = 1e-6;

}  // namespace

QSizeF VectorCache::imageSize() const {
  return {m_viewSize.width() + 2 * kMargin, m_viewSize.height() + 2 * kMargin};
}

bool VectorCache::invalidate(const QRectF& worldArea, double screenMargin) {
  if (!m_camera) return false;
  m_stale |= MapTransform(*m_camera, imageSize()).screenPixelsOf(worldArea, screenMargin) &
             QRect(QPoint(0, 0), imageSize().toSize());
  return true;
}

void VectorCache::mend(const std::vector<MapLayer*>& layers) {
  if (m_stale.isEmpty()) return;
  QPainter cache(&m_image);
  cache.setCompositionMode(QPainter::CompositionMode_Source);
  cache.fillRect(m_stale, Qt::transparent);
  cache.setCompositionMode(QPainter::CompositionMode_SourceOver);
  cache.setClipRect(m_stale);
  const MapTransform wide(*m_camera, imageSize());
  for (MapLayer* layer : layers) layer->paint(cache, wide);
  m_stale = QRect();
  ++m_partialRenders;
}

void VectorCache::paint(QPainter& painter, const MapTransform& transform,
                        const std::vector<MapLayer*>& layers, bool approximate) {
  const Camera& camera = transform.camera();
  const QSizeF view = transform.viewSize();
  if (approximate && m_camera && m_viewSize == view && paintTransformed(painter, transform, layers)) {
    return;
  }
  if (m_camera && m_camera->zoom == camera.zoom && m_camera->rotation == camera.rotation &&
      m_viewSize == view) {
    // Where the cached centre lies now, relative to the view centre.
    const QPointF shift = transform.geoToScreen(m_camera->centre) -
                          QPointF(view.width() / 2.0, view.height() / 2.0);
    const QPointF whole(std::round(shift.x()), std::round(shift.y()));
    const bool onGrid = std::abs(shift.x() - whole.x()) < kPixelTolerance &&
                        std::abs(shift.y() - whole.y()) < kPixelTolerance;
    if ((onGrid || approximate) && std::abs(whole.x()) <= kMargin && std::abs(whole.y()) <= kMargin) {
      mend(layers);
      painter.drawImage(whole - QPointF(kMargin, kMargin), m_image);
      return;
    }
  }

  const qreal dpr = painter.device()->devicePixelRatioF();
  const QSizeF size(view.width() + 2 * kMargin, view.height() + 2 * kMargin);
  const QSize pixels = (size * dpr).toSize();
  if (m_image.size() != pixels) m_image = newFrameImage(pixels, QImage::Format_ARGB32_Premultiplied);
  m_image.setDevicePixelRatio(dpr);
  m_image.fill(Qt::transparent);
  m_stale = QRect();
  {
    QPainter cache(&m_image);
    const MapTransform wide(camera, size);
    for (MapLayer* layer : layers) layer->paint(cache, wide);
  }
  m_camera = camera;
  m_viewSize = view;
  ++m_renders;
  painter.drawImage(QPointF(-kMargin, -kMargin), m_image);
}

bool VectorCache::paintTransformed(QPainter& painter, const MapTransform& transform,
                                   const std::vector<MapLayer*>& layers) {
  const QSizeF wide = imageSize();
  const QTransform cached = MapTransform(*m_camera, wide).worldToScreen(0.0);
  const QTransform now = transform.worldToScreen(0.0);
  const QTransform imageToScreen = cached.inverted() * now;
  const QPolygonF covered = imageToScreen.map(QPolygonF(QRectF(QPointF(0, 0), wide)));
  const QRectF view(QPointF(0, 0), transform.viewSize());
  for (QPointF corner : {view.topLeft(), view.topRight(), view.bottomLeft(), view.bottomRight()}) {
    if (!covered.containsPoint(corner, Qt::OddEvenFill)) return false;
  }
  mend(layers);
  painter.save();
  painter.setTransform(imageToScreen, true);
  painter.drawImage(QPointF(0, 0), m_image);
  painter.restore();
  return true;
}
