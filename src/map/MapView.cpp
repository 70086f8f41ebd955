#include "map/MapView.h"

#include "map/Attribution.h"
#include "map/StripPainting.h"
#include "map/TileNetwork.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScreen>
#include <QWheelEvent>

#include <cmath>
#include <utility>

namespace {

// Device rows of a strip of the base frame. Qt's raster engine hands a blend of 96 spans or more
// (an image drawn is one a row) to Qt's global thread pool and waits for it, and the render jobs'
// fills keep that pool busy: strips this low blend on the thread that paints them.
constexpr double kBaseStripRows = 64.0;
// Images drawn scaled or turned are cut by a device's edges as lines are, so strips reach beyond
// their rows as the vector layers' do.
constexpr double kBaseStripReach = 64.0;

// Assistive technology reads the map as a diagram, under the name its owner gives it.
QAccessibleInterface* mapAccessible(const QString& key, QObject* object) {
  if (key != QLatin1StringView(MapView::staticMetaObject.className())) return nullptr;
  return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Canvas);
}

}  // namespace

MapView::MapView(TileSource source, QWidget* parent) : MapView(std::move(source), nullptr, nullptr, parent) {}

MapView::MapView(TileSource source, QNetworkAccessManager* network, Clock* clock,
                 QWidget* parent)
    : QWidget(parent) {
  m_clock = clock ? clock : &Clock::current();
  if (!network) m_ownNetwork = makeTileNetwork();
  m_tiles = new TileLayer(std::move(source), network ? network : m_ownNetwork.get(), *m_clock, this);
  connect(m_tiles, &MapLayer::changed, this, &MapView::baseChanged);
  m_marker = new MarkerLayer(this);
  connect(m_marker, &MarkerLayer::areaChanged, this, &MapView::markerChanged);
  connect(&m_gestures, &GestureRouter::settled, this, &MapView::baseChanged);
  setAttribute(Qt::WA_AcceptTouchEvents);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  // Tab and a click give the map the keys that pan and zoom it.
  setFocusPolicy(Qt::StrongFocus);
  static const bool accessible = (QAccessible::installFactory(mapAccessible), true);
  (void)accessible;
}

MapView::~MapView() {
  // Layers go before the members their signals reach (the vector cache, the network manager).
  for (PolygonLayer* layer : std::exchange(m_vectorLayers, {})) {
    layer->disconnect(this);
    delete layer;
  }
  delete m_tiles;
}

PolygonLayer* MapView::addPolygonLayer() {
  auto* layer = new PolygonLayer(m_rings, this);
  m_vectorLayers.push_back(layer);
  connect(layer, &MapLayer::changed, this, &MapView::vectorsChanged);
  connect(layer, &MapLayer::changedWithin, this, &MapView::vectorsChangedWithin);
  connect(layer, &QObject::destroyed, this, [this, layer] {
    std::erase(m_vectorLayers, layer);
    vectorsChanged();
  });
  vectorsChanged();
  return layer;
}

void MapView::setCamera(const Camera& camera) {
  const Camera next = clampCamera(camera, m_camera);
  if (next == m_camera) return;
  m_camera = next;
  baseChanged();
  emit cameraChanged(m_camera);
}

void MapView::setInitialFit(const GeoBounds& bounds, const Padding& padding) {
  m_pendingFit = std::make_pair(bounds, padding);
  if (m_sizeKnown) applyPendingFit();
}

void MapView::fitCamera(const GeoBounds& bounds, const Padding& padding) {
  // A rectangle without a place on the map leaves the camera where it is.
  for (double v : {bounds.south(), bounds.west(), bounds.north(), bounds.east()}) {
    if (!std::isfinite(v)) return;
  }
  m_pendingFit = std::make_pair(bounds, padding);
  if (!m_sizeKnown) return;
  stopAnimation();
  applyPendingFit();
}

void MapView::applyPendingFit() {
  if (!m_pendingFit) return;
  const auto [bounds, padding] = *std::exchange(m_pendingFit, std::nullopt);
  setCamera(::fitCamera(bounds, padding, size(), m_camera.rotation));
}

void MapView::setBackgroundColor(const QColor& color) {
  m_background = color;
  baseChanged();
}

void MapView::baseChanged() {
  m_baseDirty = true;
  // While the map moves, a whole repaint a frame at most: what changes faster (a wheel step
  // between animation frames, a job landing) shows with the next frame, a frame's time after the
  // last whole repaint began, and the event loop gets its turn in between.
  if (isMoving() && m_wholePaintMs) {
    const qint64 since = m_clock->nowMs() - *m_wholePaintMs;
    if (since < kFrameMs) {
      paintWholeIn(kFrameMs - since);
      return;
    }
  }
  update();
}

void MapView::paintWholeIn(qint64 ms) {
  if (m_wholePaintWaits) return;
  m_wholePaintWaits = true;
  m_clock->callLater(int(ms), this, [this] {
    m_wholePaintWaits = false;
    if (m_baseDirty) baseChanged();
  });
}

void MapView::setLoadingShade(const QColor& color) {
  m_loadingShade = color;
  baseChanged();
}

void MapView::vectorsChanged() {
  m_shapeVersion = ++m_layerVersion;
  if (m_vectorLayers.empty()) {
    baseChanged();
    return;
  }
  renderVectors(mapTransform(), devicePixelRatioF());
}

void MapView::vectorsChangedWithin(const QRectF& worldArea, double screenMargin) {
  m_restyles.push_back({++m_layerVersion, worldArea, screenMargin});
  renderVectors(mapTransform(), devicePixelRatioF());
}

void MapView::renderVectors(const MapTransform& transform, qreal pixelRatio) {
  if (m_vectorLayers.empty() || !m_sizeKnown) return;
  const bool moving = isMoving();
  const bool fits = m_vectors.hasImage() && m_vectors.version() >= m_shapeVersion &&
                    m_vectors.fits(transform, pixelRatio, moving);
  if (fits) {
    // Only restyles are missing: their parts are rendered at the image's camera.
    if (m_vectors.version() == m_layerVersion) return;
    if (m_pendingRender && m_pendingRender->version == m_layerVersion) return;
    std::vector<std::pair<QRectF, double>> areas;
    for (const Restyle& r : m_restyles) {
      if (r.version > m_vectors.version()) areas.emplace_back(r.worldArea, r.screenMargin);
    }
    VectorScene parts = *m_vectors.partsScene(areas);
    if (!parts.parts.empty()) {
      requestRender(std::move(parts));
      return;
    }
    // Nothing restyled lies on the image.
    m_vectors.mend({}, m_layerVersion);
    m_restyles.clear();
    return;
  }
  VectorScene scene = VectorCache::sceneFor(transform, pixelRatio);
  if (m_pendingRender && m_pendingRender->scene.parts.empty()) {
    const VectorScene& pending = m_pendingRender->scene;
    const bool same = pending.camera == scene.camera && pending.size == scene.size &&
                      pending.pixelRatio == scene.pixelRatio && m_pendingRender->version == m_layerVersion;
    // While the map moves, a whole image on its way lands first; the frame after asks again.
    if (same || moving) return;
  }
  requestRender(std::move(scene));
}

void MapView::requestRender(VectorScene scene) {
  for (PolygonLayer* layer : m_vectorLayers) scene.layers.push_back(layer->snapshot());
  const quint64 id = m_renderer.request(scene);
  m_pendingRender = PendingRender{id, m_layerVersion, std::move(scene)};
}

void MapView::vectorsLanded(VectorRender render) {
  if (!m_pendingRender || m_pendingRender->id != render.id) return;
  const PendingRender done = *std::exchange(m_pendingRender, std::nullopt);
  const MapTransform transform = mapTransform();
  if (done.scene.parts.empty()) {
    m_vectors.adopt(done.scene, std::move(render.image), done.version);
    ++m_renders;
    baseChanged();
  } else {
    m_vectors.mend(render.parts, done.version);
    ++m_partialRenders;
    const bool exact = m_vectors.fits(transform, devicePixelRatioF(), false) && !m_baseDirty;
    for (const Restyle& r : m_restyles) {
      if (r.version > done.version) continue;
      const QRect area = transform.screenPixelsOf(r.worldArea, r.screenMargin) & rect();
      if (exact && !area.isEmpty()) {
        m_staleBase |= area;
        update(area);
      }
    }
    if (!exact) baseChanged();
  }
  std::erase_if(m_restyles, [&](const Restyle& r) { return r.version <= done.version; });
  renderVectors(transform, devicePixelRatioF());
}

void MapView::markerChanged() {
  const std::optional<QRectF> next = m_marker->screenRect(mapTransform());
  if (m_markerRect) update(m_markerRect->toAlignedRect().adjusted(-1, -1, 1, 1));
  if (next) update(next->toAlignedRect().adjusted(-1, -1, 1, 1));
  m_markerRect = next;
}

void MapView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  m_sizeKnown = true;
  applyPendingFit();
  baseChanged();
}

void MapView::paintBase(const MapTransform& transform, bool whole) {
  // While the map is moving, frames may trade exactness for speed; the frame after is exact.
  const bool moving = isMoving();
  // One reading of the clock for the tiles' opacities and for whether a fade goes on: painting a
  // whole frame takes a while, and a fade ending meanwhile would not get its finished frame.
  const qint64 now = m_clock->nowMs();
  m_tiles->updateView(transform);
  const TileDrawing tiles = m_tiles->drawing(transform, !moving, now);
  const auto paint = [&](QPainter& painter, const QRectF& rows) {
    painter.fillRect(rows, m_background);
    tiles.paint(painter);
    if (m_vectorLayers.empty()) return;
    if (m_vectors.hasImage()) {
      m_vectors.paint(painter, transform, moving);
    } else {
      painter.fillRect(rows, m_loadingShade);
    }
  };
  const QRectF view(QPointF(0, 0), transform.viewSize());
  if (whole) {
    // A whole frame's pixels come from several threads at once, so that its wall time stays
    // within a frame on large screens.
    const StripPainting strips(kBaseStripRows / m_base.devicePixelRatio(), kBaseStripReach);
    strips.paint(m_base, view, paint, [] { return false; });
  } else {
    QPainter base(&m_base);
    base.setClipRegion(m_staleBase);
    if (m_base.format() != QImage::Format_RGB32) {
      base.setCompositionMode(QPainter::CompositionMode_Source);
      base.fillRect(m_staleBase.boundingRect(), Qt::transparent);
      base.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    paint(base, view);
  }
  // A fade seen here gets one more frame, so the frame after its end shows it finished. A partial
  // repaint at the fade's end paints its clip finished, not the rest: the whole frame stays due.
  m_fadeFrameDue = (!whole && m_fadeFrameDue) || m_tiles->isFading(now);
  if (m_fadeFrameDue) scheduleFrame();
}

void MapView::paintEvent(QPaintEvent* event) {
  const MapTransform transform = mapTransform();
  const qreal dpr = devicePixelRatioF();
  const QSize pixels = (QSizeF(size()) * dpr).toSize();
  const QImage::Format format =
      m_background.alpha() == 255 ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
  if (m_base.size() != pixels || m_base.format() != format) {
    // Room for the screen: a window resized up to it keeps its memory.
    const QSize room = screen() ? (QSizeF(screen()->size()) * dpr).toSize() : QSize();
    m_base = m_baseMemory.image(pixels, format, room);
    m_baseDirty = true;
  }
  if (m_baseDirty) {
    m_wholePaintMs = m_clock->nowMs();
    m_base.setDevicePixelRatio(dpr);
    if (format != QImage::Format_RGB32) m_base.fill(Qt::transparent);
    paintBase(transform, true);
    m_baseDirty = false;
  } else if (!m_staleBase.isEmpty()) {
    paintBase(transform, false);
  }
  m_staleBase = QRegion();
  QPainter painter(this);
  painter.setClipRegion(event->region());
  painter.drawImage(QPointF(0, 0), m_base);
  m_marker->paint(painter, transform);
  m_markerRect = m_marker->screenRect(transform);
  paintAttribution(painter, rect());
  renderVectors(transform, dpr);
}

bool MapView::isMoving() const { return m_animation.isRunning() || m_gestures.isMoving(); }

void MapView::animate(std::function<bool(qint64)> step) {
  m_animation.start(std::move(step));
  scheduleFrame();
}

void MapView::stopAnimation() { m_animation.stop(); }

void MapView::scheduleFrame() {
  if (m_frameScheduled) return;
  m_frameScheduled = true;
  m_clock->callLater(kFrameMs, this, [this] { onFrame(); });
}

void MapView::onFrame() {
  m_frameScheduled = false;
  if (m_animation.advance(m_clock->nowMs())) scheduleFrame();
  if (std::exchange(m_fadeFrameDue, false)) baseChanged();
}

void MapView::reportTap(QPointF screenPos) {
  emit tapped(screenPos, mapTransform().screenToGeo(screenPos));
}

void MapView::panEnded() {
  // Off the vector image's pixel grid, the frame at rest would paint every layer afresh.
  if (const std::optional<Camera> aligned = m_vectors.alignedCamera(mapTransform())) setCamera(*aligned);
}

void MapView::mousePressEvent(QMouseEvent* event) {
  if (!m_gestures.mousePress(*event)) QWidget::mousePressEvent(event);
}

void MapView::mouseMoveEvent(QMouseEvent* event) {
  m_gestures.mouseMove(*event);
  emit pointerMoved(event->position(), mapTransform().screenToGeo(event->position()));
}

void MapView::keyPressEvent(QKeyEvent* event) {
  if (!m_gestures.keyPress(*event)) QWidget::keyPressEvent(event);
}

void MapView::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  emit pointerLeft();
}

void MapView::mouseReleaseEvent(QMouseEvent* event) {
  if (!m_gestures.mouseRelease(*event)) QWidget::mouseReleaseEvent(event);
}

void MapView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (!m_gestures.mouseDoubleClick(*event)) QWidget::mouseDoubleClickEvent(event);
}

void MapView::wheelEvent(QWheelEvent* event) { m_gestures.wheel(*event); }

bool MapView::event(QEvent* event) { return m_gestures.touch(*event) || QWidget::event(event); }
