#include "map/VectorRenderer.h"

#include "map/BackgroundThreads.h"
#include "map/FrameImage.h"
#include "map/StripPainting.h"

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
  std::vector<PolygonPainter> painters;  // one a layer; used by the job running, on the pool's thread only
};

namespace {

// Strips of two bands: each band is painted by one thread.
constexpr StripPainting kStrips(2 * PolygonPainter::kBandHeight, PolygonPainter::kBandHeight,
                                StripPainting::Priority::Background);

// Paints `areas` (logical pixels of the image) of `scene` into `image`, clearing them first; false
// when made stale. The rings are cut into bands on this thread, the bands painted in strips.
bool paintScene(const VectorScene& scene, std::vector<PolygonPainter>& painters, QImage& image,
                const std::vector<QRect>& areas, const std::function<bool()>& stale) {
  const MapTransform transform(scene.camera, scene.size);
  QRect wanted;
  for (const QRect& area : areas) wanted |= area;
  if (painters.size() < scene.layers.size()) painters.resize(scene.layers.size());
  for (size_t i = 0; i < scene.layers.size(); ++i) {
    if (stale()) return false;
    painters[i].prepare(transform, *scene.layers[i], wanted, scene.pixelRatio);
  }
  const auto paintStrip = [&](QPainter& p, const QRectF& rows) {
    PolygonPainter::Scratch scratch;
    for (const QRect& area : areas) {
      const QRectF cut = QRectF(area) & rows;
      if (cut.isEmpty()) continue;
      p.setClipRect(cut);
      p.setCompositionMode(QPainter::CompositionMode_Source);
      p.fillRect(cut, Qt::transparent);
      p.setCompositionMode(QPainter::CompositionMode_SourceOver);
      for (size_t i = 0; i < scene.layers.size(); ++i) {
        painters[i].paintRows(p, *scene.layers[i], rows.top(), rows.bottom(), scratch);
      }
    }
  };
  return kStrips.paint(image, QRectF(wanted), paintStrip, stale) && !stale();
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
    lowerThreadPriority();
    // Jobs come once the data are loaded, and from then on the raster engine's helpers blend for
    // them.
    lowerBlendHelpers();
    const auto stale = [&] { return channel->latest.load() != id; };
    VectorRender render{id, {}, {}};
    const qreal ratio = scene.pixelRatio;
    const QSize pixels = (scene.size * ratio).toSize();
    const QRect whole(QPoint(0, 0), scene.size.toSize());
    if (scene.parts.empty()) {
      render.image = newFrameImage(pixels, QImage::Format_ARGB32_Premultiplied);
      render.image.setDevicePixelRatio(ratio);
      if (!paintScene(scene, channel->painters, render.image, {whole}, stale)) return;
    } else {
      // Parts are painted where they lie on a canvas of the whole's size, in the same strips: the
      // raster engine cuts paths to its device, and on another one antialiased edges would come out
      // a level apart. Only the parts' areas are cleared and read.
      QImage canvas = newFrameImage(pixels, QImage::Format_ARGB32_Premultiplied, false);
      canvas.setDevicePixelRatio(ratio);
      if (!paintScene(scene, channel->painters, canvas, scene.parts, stale)) return;
      for (const QRect& part : scene.parts) {
        const QRect devicePart =
            QRectF(QPointF(part.topLeft()) * ratio, QSizeF(part.size()) * ratio).toAlignedRect();
        // Mapped too: a part can be as large as the whole, and once the allocator has handed out
        // and taken back a block that size it keeps the next ones in this thread's arena for good.
        QImage image = newFrameImage(devicePart.size(), QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < devicePart.height(); ++y) {
          std::memcpy(image.scanLine(y), canvas.constScanLine(devicePart.top() + y) + devicePart.left() * 4,
                      size_t(devicePart.width()) * 4);
        }
        image.setDevicePixelRatio(ratio);
        render.parts.emplace_back(devicePart, std::move(image));
      }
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
