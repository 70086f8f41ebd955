#include "map/VectorRenderer.h"

#include "map/FrameImage.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <atomic>
#include <malloc.h>
#include <cstring>
#include <mutex>

struct VectorRenderer::Channel {
  std::mutex mutex;
  QObject* receiver = nullptr;  // none once the renderer is gone
  Landed landed;
  std::atomic<quint64> latest{0};
  PolygonPainter painter;  // used by the job running, on the pool's thread only
};

namespace {

// Paints `scene` into `image` within `area` (logical pixels), clearing it first; false when made
// stale.
bool paintScene(const VectorScene& scene, PolygonPainter& painter, QImage& image, const QRect& area,
                const std::function<bool()>& stale) {
  QPainter p(&image);
  p.setClipRect(area);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.fillRect(area, Qt::transparent);
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  const MapTransform transform(scene.camera, scene.size);
  for (const auto& layer : scene.layers) {
    if (stale()) return false;
    painter.paint(p, transform, *layer);
  }
  return true;
}

}  // namespace

VectorRenderer::VectorRenderer(QObject* receiver, Landed landed) : m_channel(std::make_shared<Channel>()) {
  m_channel->receiver = receiver;
  m_channel->landed = std::move(landed);
}

VectorRenderer::~VectorRenderer() {
  m_channel->latest.store(0);  // every job is stale now
  const std::lock_guard lock(m_channel->mutex);
  m_channel->receiver = nullptr;
}

QThreadPool& VectorRenderer::pool() {
  static QThreadPool* const threads = [] {
    // Threads started from now on allocate from the arenas there are: an arena of the render
    // thread's own would grow its own free lists, megabytes beside those the UI thread's arena
    // already holds free, for the rings' projections at each level it draws.
    mallopt(M_ARENA_MAX, 1);
    auto* made = new QThreadPool;
    made->setMaxThreadCount(1);
    made->setExpiryTimeout(-1);
    // Jobs paint with the raster engine, whose helpers go with the application object.
    qAddPostRoutine([] {
      pool().clear();
      pool().waitForDone();
    });
    return made;
  }();
  return *threads;
}

quint64 VectorRenderer::request(VectorScene scene) {
  const quint64 id = m_channel->latest.load() + 1;
  m_channel->latest.store(id);
  pool().start([channel = m_channel, scene = std::move(scene), id] {
    const auto stale = [&] { return channel->latest.load() != id; };
    VectorRender render{id, {}, {}};
    const qreal ratio = scene.pixelRatio;
    const QSize pixels = (scene.size * ratio).toSize();
    const QRect whole(QPoint(0, 0), scene.size.toSize());
    if (scene.parts.empty()) {
      render.image = newFrameImage(pixels, QImage::Format_ARGB32_Premultiplied);
      render.image.setDevicePixelRatio(ratio);
      if (!paintScene(scene, channel->painter, render.image, whole, stale)) return;
    }
    // Parts are painted where they lie on a canvas of the whole's size: the raster engine cuts paths
    // to its device, and on a smaller one antialiased edges would come out a level apart. Only the
    // parts' areas are cleared and read.
    QImage canvas = newFrameImage(scene.parts.empty() ? QSize() : pixels, QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(ratio);
    for (const QRect& part : scene.parts) {
      if (!paintScene(scene, channel->painter, canvas, part, stale)) return;
      const QRect devicePart = QRectF(QPointF(part.topLeft()) * ratio, QSizeF(part.size()) * ratio).toAlignedRect();
      // Mapped too: a part can be as large as the whole, and once the allocator has handed out and
      // taken back a block that size it keeps the next ones in this thread's arena for good.
      QImage image = newFrameImage(devicePart.size(), QImage::Format_ARGB32_Premultiplied);
      for (int y = 0; y < devicePart.height(); ++y) {
        std::memcpy(image.scanLine(y), canvas.constScanLine(devicePart.top() + y) + devicePart.left() * 4,
                    size_t(devicePart.width()) * 4);
      }
      image.setDevicePixelRatio(ratio);
      render.parts.emplace_back(devicePart, std::move(image));
    }
    const std::lock_guard lock(channel->mutex);
    if (!channel->receiver || stale()) return;
    QMetaObject::invokeMethod(
        channel->receiver,
        [channel, render = std::move(render)]() mutable {
          if (channel->receiver && render.id == channel->latest.load()) channel->landed(std::move(render));
        },
        Qt::QueuedConnection);
  });
  return id;
}
