#include "map/TileLayer.h"

#include <algorithm>
#include <cmath>

namespace {

int wrapColumn(int x, int z) {
  const int n = 1 << z;
  return ((x % n) + n) % n;
}

}  // namespace

TileLayer::TileLayer(TileSource source, QNetworkAccessManager* network, MapClock& clock,
                     QObject* parent)
    : MapLayer(parent), m_clock(clock), m_loader(std::move(source), network, clock) {
  connect(&m_loader, &TileLoader::loaded, this, &TileLayer::onLoaded);
  connect(&m_loader, &TileLoader::failed, this, &TileLayer::onFailed);
}

std::optional<int> TileLayer::tileZoomFor(double cameraZoom) {
  const double rounded = std::round(cameraZoom);  // halves away from zero
  if (!(rounded >= 0.0)) return std::nullopt;
  return int(std::min<double>(rounded, kMaxTileZoom));
}

void TileLayer::updateView(const MapTransform& transform) {
  std::vector<TileId> visible;
  const std::optional<int> z = tileZoomFor(transform.camera().zoom);
  const QSizeF view = transform.viewSize();
  if (z && !view.isEmpty()) {
    const QTransform toWorld = transform.worldToScreen(*z).inverted();
    const QRectF world = toWorld.mapRect(QRectF(QPointF(0, 0), view));
    const int rows = 1 << *z;
    const int x0 = int(std::floor(world.left() / kTileSize));
    const int x1 = int(std::ceil(world.right() / kTileSize)) - 1;
    const int y0 = std::max(0, int(std::floor(world.top() / kTileSize)));
    const int y1 = std::min(rows - 1, int(std::ceil(world.bottom() / kTileSize)) - 1);
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) visible.push_back({*z, x, y});
    }
  }

  QSet<TileId> wanted;
  for (const TileId& t : visible) wanted.insert({t.z, wrapColumn(t.x, t.z), t.y});
  for (const TileId& id : std::as_const(m_wanted)) {
    if (wanted.contains(id)) continue;
    m_loader.cancel(id);
    m_failed.remove(id);
    m_fadeStart.remove(id);
  }
  for (const TileId& id : std::as_const(wanted)) {
    if (!m_cache.contains(id) && !m_failed.contains(id)) m_loader.request(id);
  }
  m_visible = std::move(visible);
  m_wanted = std::move(wanted);
}

void TileLayer::paint(QPainter& painter, const MapTransform& transform) {
  paint(painter, transform, true);
}

void TileLayer::paint(QPainter& painter, const MapTransform& transform, bool smooth) {
  if (m_visible.empty()) return;
  const int z = m_visible.front().z;
  const qint64 now = m_clock.nowMs();
  painter.save();
  painter.setTransform(transform.worldToScreen(z), true);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
  for (const TileId& t : m_visible) {
    const TileId id{t.z, wrapColumn(t.x, t.z), t.y};
    const QImage image = m_cache.find(id);
    if (image.isNull()) continue;
    const auto fade = m_fadeStart.constFind(id);
    const double opacity =
        fade == m_fadeStart.cend() ? 1.0 : std::clamp(double(now - *fade) / kFadeMs, 0.0, 1.0);
    if (opacity <= 0.0) continue;
    painter.setOpacity(opacity);
    painter.drawImage(QRectF(t.x * kTileSize, t.y * kTileSize, kTileSize, kTileSize), image);
  }
  painter.restore();
}

bool TileLayer::isFading() const {
  const qint64 now = m_clock.nowMs();
  return std::any_of(m_fadeStart.cbegin(), m_fadeStart.cend(),
                     [now](qint64 start) { return now - start < kFadeMs; });
}

void TileLayer::onLoaded(const TileId& id, const QImage& image) {
  m_cache.insert(id, image);
  if (!m_wanted.contains(id)) return;
  m_fadeStart.insert(id, m_clock.nowMs());
  emit changed();
}

void TileLayer::onFailed(const TileId& id) {
  if (m_wanted.contains(id)) m_failed.insert(id);
}
