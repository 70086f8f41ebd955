#include "map/MapView.h"

#include "map/Attribution.h"
#include "map/FrameImage.h"
#include "map/TileNetwork.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QWheelEvent>

#include <cmath>
#include <utility>

namespace {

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
  for (MapLayer* layer : std::exchange(m_vectorLayers, {})) {
    layer->disconnect(this);
    delete layer;
  }
  delete m_tiles;
}

PolygonLayer* MapView::addPolygonLayer() {
  auto* layer = new PolygonLayer(m_rings, this);
  m_vectorLayers.push_back(layer);
  const auto changed = [this] {
    m_vectors.invalidate();
    baseChanged();
  };
  connect(layer, &MapLayer::changed, this, changed);
  connect(layer, &MapLayer::changedWithin, this, &MapView::vectorsChangedWithin);
  connect(layer, &QObject::destroyed, this, [this, layer, changed] {
    std::erase(m_vectorLayers, layer);
    changed();
  });
  changed();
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
  update();
}

void MapView::vectorsChangedWithin(const QRectF& worldArea, double screenMargin) {
  if (!m_vectors.invalidate(worldArea, screenMargin)) {
    baseChanged();
    return;
  }
  const QRect area = mapTransform().screenPixelsOf(worldArea, screenMargin) & rect();
  if (area.isEmpty()) return;
  m_staleBase |= area;
  update(area);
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

void MapView::paintBase(QPainter& painter, const MapTransform& transform, bool whole) {
  painter.fillRect(QRectF(QPointF(0, 0), transform.viewSize()), m_background);
  // While the map is moving, frames may trade exactness for speed; the frame after is exact.
  const bool moving = isMoving();
  m_tiles->updateView(transform);
  m_tiles->paint(painter, transform, !moving);
  if (!m_vectorLayers.empty()) m_vectors.paint(painter, transform, m_vectorLayers, moving);
  // What the frame did not show of the vector image is painted on the frames after.
  if (!m_vectors.isComplete()) scheduleFrame();
  // A fade seen here gets one more frame, so the frame after its end shows it finished. A partial
  // repaint at the fade's end paints its clip finished, not the rest: the whole frame stays due.
  m_fadeFrameDue = (!whole && m_fadeFrameDue) || m_tiles->isFading();
  if (m_fadeFrameDue) scheduleFrame();
}

void MapView::paintEvent(QPaintEvent* event) {
  const MapTransform transform = mapTransform();
  const qreal dpr = devicePixelRatioF();
  const QSize pixels = (QSizeF(size()) * dpr).toSize();
  const QImage::Format format =
      m_background.alpha() == 255 ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
  if (m_base.size() != pixels || m_base.format() != format) {
    m_base = newFrameImage(pixels, format);
    m_baseDirty = true;
  }
  if (m_baseDirty) {
    m_base.setDevicePixelRatio(dpr);
    if (format != QImage::Format_RGB32) m_base.fill(Qt::transparent);
    QPainter base(&m_base);
    paintBase(base, transform, true);
    m_baseDirty = false;
  } else if (!m_staleBase.isEmpty()) {
    QPainter base(&m_base);
    base.setClipRegion(m_staleBase);
    if (format != QImage::Format_RGB32) {
      base.setCompositionMode(QPainter::CompositionMode_Source);
      base.fillRect(m_staleBase.boundingRect(), Qt::transparent);
      base.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    paintBase(base, transform, false);
  }
  m_staleBase = QRegion();
  QPainter painter(this);
  painter.setClipRegion(event->region());
  painter.drawImage(QPointF(0, 0), m_base);
  m_marker->paint(painter, transform);
  m_markerRect = m_marker->screenRect(transform);
  paintAttribution(painter, rect());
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
  if (m_vectors.refill(m_vectorLayers)) scheduleFrame();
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
