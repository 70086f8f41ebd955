#pragma once

#include "platform/Clock.h"
#include "map/MapLayer.h"
#include "map/TileCache.h"
#include "map/TileDrawing.h"
#include "map/TileId.h"
#include "map/TileLoader.h"

#include <QHash>
#include <QSet>

#include <deque>
#include <optional>
#include <utility>
#include <vector>


// The raster tile pyramid at the camera zoom rounded to a whole level (tiles past the deepest
// level magnified). Loaded tiles fade in over what the memory cache holds of their square from
// other levels; failed ones keep showing that until they leave the view. While the zoom moves
// fast, the levels it passes through are not asked for.
class TileLayer : public MapLayer {
  Q_OBJECT
 public:
  static constexpr int kMaxTileZoom = 19;
  static constexpr int kTileSize = 256;
  static constexpr int kFadeMs = 100;
  // How many finer levels may stand in for a tile not in yet (a zoom out by that many levels).
  static constexpr int kStandInDepth = 3;
  // The zoom moves fast while it changed by more than kFastZoomLevels within kSettleMs; requests
  // wait until it has not for kSettleMs.
  static constexpr int kSettleMs = 200;
  static constexpr double kFastZoomLevels = 0.5;

  TileLayer(TileSource source, QNetworkAccessManager* network, Clock& clock,
            QObject* parent = nullptr);

  // Rounded half away from zero and capped at the deepest level; none below level 0.
  static std::optional<int> tileZoomFor(double cameraZoom);

  // Brings the wanted tiles in line with the view: requests new ones, cancels those that left.
  void updateView(const MapTransform& transform);
  void paint(QPainter& painter, const MapTransform& transform) override;
  // Without `smooth`, magnified or shrunk tiles are sampled, not filtered: cheaper while moving.
  void paint(QPainter& painter, const MapTransform& transform, bool smooth);
  // What `paint` draws at `now` on the clock, to be painted later, on any thread.
  TileDrawing drawing(const MapTransform& transform, bool smooth, qint64 now);
  // True while a tile is still fading in at `now`.
  bool isFading(qint64 now) const;

  // Tiles the current view wants, as drawn (columns may lie outside the world and wrap).
  const std::vector<TileId>& visibleTiles() const { return m_visible; }
  TileCache& cache() { return m_cache; }
  const TileLoader& loader() const { return m_loader; }

 private:
  void onLoaded(const TileId& id, const QImage& image);
  void onFailed(const TileId& id);
  void onBackOffEnded(const QList<TileId>& refused);
  void holdWhileZoomingFast(double zoom);
  // 0 while not loaded, then rising to 1 over the fade.
  double opacityOf(const TileId& id, qint64 now) const;
  // Adds, under `t`'s square, what coarser and finer levels hold of it.
  void addStandIns(TileDrawing& drawing, const TileId& t);
  void addChildren(TileDrawing& drawing, const TileId& t, const QRectF& square, int depth);

  Clock& m_clock;
  TileCache m_cache;
  TileLoader m_loader;
  std::vector<TileId> m_visible;  // drawn positions
  QSet<TileId> m_wanted;          // wrapped ids of m_visible
  QSet<TileId> m_failed;
  QHash<TileId, qint64> m_fadeStart;
  std::deque<std::pair<qint64, double>> m_zoomSamples;  // time and camera zoom, the last kSettleMs
};
