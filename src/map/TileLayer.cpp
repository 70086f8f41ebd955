#include "map/TileLayer.h"

#include <algorithm>
#include <cmath>

namespace {

int floorDiv(int a, int b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

TileId wrapped(const TileId& t) {
  const int n = 1 << t.z;
  return {t.z, ((t.x % n) + n) % n, t.y};
}

QRectF squareOf(const TileId& t) {
  return QRectF(t.x * TileLayer::kTileSize, t.y * TileLayer::kTileSize, TileLayer::kTileSize,
                TileLayer::kTileSize);
}

}  // namespace

TileLayer::TileLayer(TileSource source, QNetworkAccessManager* network, Clock& clock,
                     QObject* parent)
    : MapLayer(parent), m_clock(clock), m_loader(std::move(source), network, clock) {
  connect(&m_loader, &TileLoader::loaded, this, &TileLayer::onLoaded);
  connect(&m_loader, &TileLoader::failed, this, &TileLayer::onFailed);
  connect(&m_loader, &TileLoader::backOffEnded, this, &TileLayer::onBackOffEnded);
}

std::optional<int> TileLayer::tileZoomFor(double cameraZoom) {
  const double rounded = std::round(cameraZoom);  // halves away from zero
  if (!(rounded >= 0.0)) return std::nullopt;
  return int(std::min<double>(rounded, kMaxTileZoom));
}

void TileLayer::updateView(const MapTransform& transform) {
  holdWhileZoomingFast(transform.camera().zoom);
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
  for (const TileId& t : visible) wanted.insert(wrapped(t));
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

void TileLayer::holdWhileZoomingFast(double zoom) {
  const qint64 now = m_clock.nowMs();
  while (!m_zoomSamples.empty() && m_zoomSamples.front().first < now - kSettleMs) m_zoomSamples.pop_front();
  m_zoomSamples.emplace_back(now, zoom);
  const auto [least, most] = std::minmax_element(
      m_zoomSamples.cbegin(), m_zoomSamples.cend(),
      [](const auto& a, const auto& b) { return a.second < b.second; });
  if (most->second - least->second > kFastZoomLevels) m_loader.holdFor(kSettleMs);
}

void TileLayer::paint(QPainter& painter, const MapTransform& transform) {
  paint(painter, transform, true);
}

void TileLayer::paint(QPainter& painter, const MapTransform& transform, bool smooth) {
  drawing(transform, smooth, m_clock.nowMs()).paint(painter);
}

TileDrawing TileLayer::drawing(const MapTransform& transform, bool smooth, qint64 now) {
  if (m_visible.empty()) return TileDrawing(QTransform(), smooth);
  const int z = m_visible.front().z;
  TileDrawing tiles(transform.worldToScreen(z), smooth);
  // Until a tile is fully in, or if it failed, what other levels hold of its square shows
  // beneath it.
  for (const TileId& t : m_visible) {
    if (opacityOf(wrapped(t), now) < 1.0) addStandIns(tiles, t);
  }
  for (const TileId& t : m_visible) {
    const TileId id = wrapped(t);
    const QImage image = m_cache.find(id);
    if (image.isNull()) continue;
    const double opacity = opacityOf(id, now);
    if (opacity <= 0.0) continue;
    tiles.add(squareOf(t), image, {}, opacity);
  }
  return tiles;
}

double TileLayer::opacityOf(const TileId& id, qint64 now) const {
  if (!m_cache.contains(id)) return 0.0;
  const auto fade = m_fadeStart.constFind(id);
  if (fade == m_fadeStart.cend()) return 1.0;
  return std::clamp(double(now - *fade) / kFadeMs, 0.0, 1.0);
}

void TileLayer::addStandIns(TileDrawing& drawing, const TileId& t) {
  const QRectF square = squareOf(t);
  // The nearest level above that holds the square, magnified.
  for (int up = 1; up <= t.z; ++up) {
    const int scale = 1 << up;
    const TileId parent{t.z - up, floorDiv(t.x, scale), t.y >> up};
    const QImage image = m_cache.find(wrapped(parent));
    if (image.isNull()) continue;
    const double side = double(image.width()) / scale;
    const QRectF source((t.x - parent.x * scale) * side, (t.y - parent.y * scale) * side, side, side);
    drawing.add(square, image, source, 1.0);
    break;
  }
  // Finer levels over it, shrunk: sharper where they reach.
  addChildren(drawing, t, square, kStandInDepth);
}

void TileLayer::addChildren(TileDrawing& drawing, const TileId& t, const QRectF& square,
                              int depth) {
  if (depth == 0 || t.z >= kMaxTileZoom) return;
  const double half = square.width() / 2;
  for (int dy = 0; dy < 2; ++dy) {
    for (int dx = 0; dx < 2; ++dx) {
      const TileId child{t.z + 1, 2 * t.x + dx, 2 * t.y + dy};
      const QRectF quarter(square.left() + dx * half, square.top() + dy * half, half, half);
      const QImage image = m_cache.find(wrapped(child));
      if (image.isNull()) {
        addChildren(drawing, child, quarter, depth - 1);
      } else {
        drawing.add(quarter, image, {}, 1.0);
      }
    }
  }
}

bool TileLayer::isFading(qint64 now) const {
  return std::any_of(m_fadeStart.cbegin(), m_fadeStart.cend(),
                     [now](qint64 start) { return now - start < kFadeMs; });
}

void TileLayer::onLoaded(const TileId& id, const QImage& image) {
  const bool shown = m_cache.contains(id);
  m_cache.insert(id, image);
  if (!m_wanted.contains(id)) return;
  // A tile asked for again replaces the one shown without fading.
  if (!shown) m_fadeStart.insert(id, m_clock.nowMs());
  emit changed();
}

void TileLayer::onFailed(const TileId& id) {
  if (m_wanted.contains(id)) m_failed.insert(id);
}

void TileLayer::onBackOffEnded(const QList<TileId>& refused) {
  for (const TileId& id : refused) {
    if (!m_wanted.contains(id)) continue;
    m_failed.remove(id);
    m_loader.request(id);
  }
}
