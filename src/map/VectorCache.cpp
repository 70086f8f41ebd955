#include "map/VectorCache.h"

#include "map/FrameImage.h"

#include <QPolygonF>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace {

constexpr double kPixelTolerance = 1e-6;

}  // namespace

QSizeF VectorCache::imageSize() const {
  return {m_viewSize.width() + 2 * kMargin, m_viewSize.height() + 2 * kMargin};
}

QRect VectorCache::imageRect() const { return QRect(QPoint(0, 0), imageSize().toSize()); }

bool VectorCache::invalidate(const QRectF& worldArea, double screenMargin) {
  if (!m_camera) return false;
  m_stale |= MapTransform(*m_camera, imageSize()).screenPixelsOf(worldArea, screenMargin) & imageRect();
  return true;
}

bool VectorCache::mend(const std::vector<MapLayer*>& layers, const QRect& needed) {
  const QRegion missing = m_stale & needed;
  if (missing.isEmpty()) return false;
  QPainter cache(&m_image);
  const MapTransform wide(*m_camera, imageSize());
  for (const QRect& part : missing) {
    cache.setClipRect(part);
    cache.setCompositionMode(QPainter::CompositionMode_Source);
    cache.fillRect(part, Qt::transparent);
    cache.setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (MapLayer* layer : layers) layer->paint(cache, wide);
  }
  m_stale -= missing;
  return true;
}

bool VectorCache::refill(const std::vector<MapLayer*>& layers) {
  if (isComplete()) return false;
  const QRect missing = m_stale.boundingRect();
  mend(layers, QRect(missing.left(), missing.top(), missing.width(), kRefillRows));
  return !m_stale.isEmpty();
}

void VectorCache::prepareSpare() {
  if (m_spare.size() == m_image.size() || m_spareJob.isValid()) return;
  m_spareJob = QtConcurrent::run([size = m_image.size()] {
    QImage spare = newFrameImage(size, QImage::Format_ARGB32_Premultiplied);
    spare.fill(Qt::transparent);
    return spare;
  });
}

void VectorCache::recentre(QPoint shift) {
  const QSizeF view = m_viewSize;
  m_camera->centre = MapTransform(*m_camera, view).screenToGeo(
      QPointF(view.width() / 2.0, view.height() / 2.0) - QPointF(shift));
  if (m_spareJob.isValid()) {
    m_spare = m_spareJob.result();
    m_spareJob = {};
  }
  if (m_spare.size() != m_image.size()) {
    m_spare = newFrameImage(m_image.size(), QImage::Format_ARGB32_Premultiplied);
  }
  m_spare.setDevicePixelRatio(m_image.devicePixelRatio());
  {
    QPainter moved(&m_spare);
    moved.setCompositionMode(QPainter::CompositionMode_Source);
    moved.drawImage(QPointF(shift), m_image);
  }
  std::swap(m_image, m_spare);
  const QRect all = imageRect();
  m_stale = (m_stale.translated(shift) | (QRegion(all) - all.translated(shift))) & all;
}

std::optional<QPointF> VectorCache::shiftOf(const MapTransform& transform) const {
  const Camera& camera = transform.camera();
  const QSizeF view = transform.viewSize();
  if (!m_camera || m_camera->zoom != camera.zoom || m_camera->rotation != camera.rotation || m_viewSize != view) {
    return std::nullopt;
  }
  return transform.geoToScreen(m_camera->centre) - QPointF(view.width() / 2.0, view.height() / 2.0);
}

std::optional<Camera> VectorCache::alignedCamera(const MapTransform& transform) const {
  const std::optional<QPointF> shift = shiftOf(transform);
  if (!shift) return std::nullopt;
  const QPointF off = *shift - QPointF(std::round(shift->x()), std::round(shift->y()));
  if (std::abs(off.x()) < kPixelTolerance && std::abs(off.y()) < kPixelTolerance) return std::nullopt;
  const QSizeF view = transform.viewSize();
  Camera aligned = transform.camera();
  aligned.centre = transform.screenToGeo(QPointF(view.width() / 2.0, view.height() / 2.0) + off);
  return aligned;
}

void VectorCache::paint(QPainter& painter, const MapTransform& transform,
                        const std::vector<MapLayer*>& layers, bool approximate) {
  const Camera& camera = transform.camera();
  const QSizeF view = transform.viewSize();
  const qreal dpr = painter.device()->devicePixelRatioF();
  const bool sameDevice = m_viewSize == view && m_image.devicePixelRatio() == dpr;
  // Where the image can be used as it is, shifted by whole pixels: how far.
  std::optional<QPoint> offset;
  // Where the cached centre lies now, relative to the view centre.
  if (const std::optional<QPointF> cachedShift = sameDevice ? shiftOf(transform) : std::nullopt) {
    const QPointF shift = *cachedShift;
    const QPointF whole(std::round(shift.x()), std::round(shift.y()));
    const bool onGrid = std::abs(shift.x() - whole.x()) < kPixelTolerance &&
                        std::abs(shift.y() - whole.y()) < kPixelTolerance;
    const QSizeF wide = imageSize();
    const bool overlaps = std::abs(whole.x()) < wide.width() && std::abs(whole.y()) < wide.height();
    if ((onGrid || approximate) && overlaps) {
      offset = whole.toPoint();
      if (!offset->isNull()) prepareSpare();
      // Halfway through the margin the image moves along: the margin ahead is then filled in by
      // refills on the frames after, before the view reaches it.
      if (std::abs(offset->x()) > kMargin / 2 || std::abs(offset->y()) > kMargin / 2) {
        recentre(*offset);
        offset = QPoint(0, 0);
      }
    }
  }
  if (approximate && m_camera && sameDevice && paintTransformed(painter, transform, layers)) return;
  if (offset) {
    const QPoint corner = QPoint(kMargin, kMargin) - *offset;
    if (mend(layers, QRect(corner, view.toSize()))) ++m_partialRenders;
    painter.drawImage(QPointF(*offset - QPoint(kMargin, kMargin)), m_image);
    return;
  }

  m_camera = camera;
  m_viewSize = view;
  const QSize pixels = (imageSize() * dpr).toSize();
  if (m_image.size() != pixels) m_image = newFrameImage(pixels, QImage::Format_ARGB32_Premultiplied);
  m_image.setDevicePixelRatio(dpr);
  m_stale = imageRect();
  mend(layers, QRect(QPoint(kMargin, kMargin), view.toSize()));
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
  if (mend(layers, imageToScreen.inverted().mapRect(view).toAlignedRect().adjusted(-1, -1, 1, 1))) {
    ++m_partialRenders;
  }
  painter.save();
  painter.setTransform(imageToScreen, true);
  painter.drawImage(QPointF(0, 0), m_image);
  painter.restore();
  return true;
}
