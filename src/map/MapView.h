#pragma once

#include "map/Camera.h"
#include "map/CameraAnimation.h"
#include "map/FrameImage.h"
#include "platform/Clock.h"
#include "map/MapTransform.h"
#include "map/MarkerLayer.h"
#include "map/PolygonLayer.h"
#include "map/TileLayer.h"
#include "map/TileSource.h"
#include "map/VectorCache.h"
#include "map/VectorRenderer.h"
#include "map/handler/GestureRouter.h"
#include "map/handler/GestureTarget.h"

#include <QColor>
#include <QImage>
#include <QRegion>
#include <QNetworkAccessManager>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// A slippy map: tiles, then polygon layers in the order they were added, then the marker layer,
// then the attribution. Taps arrive through `tapped`, pointer movement through `pointerMoved`, both
// with their geographic point under the current camera, rotation included.
class MapView : public QWidget, private GestureTarget {
  Q_OBJECT
 public:
  static constexpr QRgb kDefaultBackground = 0xFFE0E0E0;
  static constexpr int kFrameMs = 16;

  explicit MapView(TileSource source = {}, QWidget* parent = nullptr);
  // The network (none: the view's own, with a disk cache) and the clock (none: the current one)
  // are the caller's and must outlive the view.
  MapView(TileSource source, QNetworkAccessManager* network, Clock* clock,
          QWidget* parent = nullptr);
  ~MapView() override;

  Camera camera() const override { return m_camera; }
  void setCamera(const Camera& camera);
  // Applied once, as soon as the view knows its size.
  void setInitialFit(const GeoBounds& bounds, const Padding& padding);
  // Jumps at once; before the view knows its size, replaces the pending initial fit.
  void fitCamera(const GeoBounds& bounds, const Padding& padding);

  void setBackgroundColor(const QColor& color);
  QColor backgroundColor() const { return m_background; }

  TileLayer* tileLayer() { return m_tiles; }
  // A new polygon layer above the earlier ones, below the marker.
  PolygonLayer* addPolygonLayer();
  // Rings projected ahead of time, for the polygon layers to find rather than project again.
  void adoptProjectedRings(const std::vector<std::shared_ptr<const ProjectedRing>>& projected) {
    m_rings->adopt(projected);
  }
  MarkerLayer* markerLayer() { return m_marker; }

  MapTransform mapTransform() const { return MapTransform(m_camera, size()); }
  // How many whole images of the polygon layers, and how many restyled parts of one, have landed.
  qint64 vectorRenderCount() const { return m_renders; }
  qint64 partialVectorRenderCount() const { return m_partialRenders; }
  // A render job asked for has not landed yet.
  bool vectorsPending() const { return m_pendingRender.has_value(); }
  // What covers the tiles until the first image of the polygon layers lands.
  void setLoadingShade(const QColor& color);

 signals:
  void tapped(QPointF screenPos, GeoPoint point);
  // Every pointer movement over the view, with or without a button held.
  void pointerMoved(QPointF screenPos, GeoPoint point);
  void pointerLeft();
  void cameraChanged(const Camera& camera);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void leaveEvent(QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QSizeF viewSize() const override { return size(); }
  void moveCamera(const Camera& camera) override { setCamera(camera); }
  Clock& clock() override { return *m_clock; }
  void animate(std::function<bool(qint64)> step) override;
  void stopAnimation() override;
  void reportTap(QPointF screenPos) override;
  void panEnded() override;

  void baseChanged();
  // The base is painted whole in `ms`, unless a paint of it is already waiting.
  void paintWholeIn(qint64 ms);
  void markerChanged();
  void vectorsChanged();
  // Only the part of the vector layers that a restyle touched is rendered again.
  void vectorsChangedWithin(const QRectF& worldArea, double screenMargin);
  // Asks for the render the frames at `transform` need, unless it is on its way.
  void renderVectors(const MapTransform& transform, qreal pixelRatio);
  void requestRender(VectorScene scene);
  void vectorsLanded(VectorRender render);
  void applyPendingFit();
  bool isMoving() const;
  void scheduleFrame();
  void onFrame();
  // `whole`: the base is painted entirely, not only within a clip.
  // Paints the base image whole, or the stale part of it.
  void paintBase(const MapTransform& transform, bool whole);

  Clock* m_clock;
  std::unique_ptr<QNetworkAccessManager> m_ownNetwork;
  Camera m_camera;
  std::optional<std::pair<GeoBounds, Padding>> m_pendingFit;
  QColor m_background = QColor::fromRgba(kDefaultBackground);
  TileLayer* m_tiles;
  std::vector<PolygonLayer*> m_vectorLayers;
  std::shared_ptr<RingCache> m_rings = std::make_shared<RingCache>();  // shared by those layers
  VectorCache m_vectors;
  struct PendingRender {
    quint64 id;
    quint64 version;  // of the layers it shows
    VectorScene scene;
  };
  struct Restyle {
    quint64 version;
    QRectF worldArea;
    double screenMargin;
  };
  std::optional<PendingRender> m_pendingRender;
  quint64 m_layerVersion = 0;  // counts every change of the polygon layers
  quint64 m_shapeVersion = 0;  // the last change that was not only a restyle
  std::vector<Restyle> m_restyles;  // those the image does not show yet
  qint64 m_renders = 0;
  qint64 m_partialRenders = 0;
  QColor m_loadingShade = Qt::transparent;
  VectorRenderer m_renderer{this, [this](VectorRender render) { vectorsLanded(std::move(render)); }};
  MarkerLayer* m_marker;
  std::optional<QRectF> m_markerRect;
  FrameMemory m_baseMemory;  // kept across the sizes a resize passes through
  QImage m_base;
  bool m_sizeKnown = false;  // a resize event has told the real size
  bool m_baseDirty = true;
  QRegion m_staleBase;  // part of m_base to paint again when the whole is not dirty
  bool m_frameScheduled = false;
  // When the base was last painted whole, on the clock; whether a whole repaint waits for its
  // frame.
  std::optional<qint64> m_wholePaintMs;
  bool m_wholePaintWaits = false;
  // A base painted whole showed a tile fading in, or one painted in part may have: only a frame
  // that paints the whole base after the fade ends shows it finished everywhere.
  bool m_fadeFrameDue = false;
  CameraAnimation m_animation;
  GestureRouter m_gestures{*this};
};
