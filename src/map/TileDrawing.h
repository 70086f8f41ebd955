#pragma once

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QTransform>

#include <vector>

// What the tile layer draws in one frame, in order: tile squares in world pixels of one level,
// each with its image (or the part of it standing in) and opacity. Made on the UI thread, where
// the tile cache is; painted on any thread, by several at once, into strips of one image.
class TileDrawing {
 public:
  // `levelToScreen`: world pixels of the tiles' level to logical screen pixels. Without `smooth`,
  // magnified or shrunk tiles are sampled, not filtered: cheaper while moving.
  TileDrawing(const QTransform& levelToScreen, bool smooth) : m_levelToScreen(levelToScreen), m_smooth(smooth) {}

  // `source`: the part of `image` to draw, all of it when null.
  void add(const QRectF& square, const QImage& image, const QRectF& source, double opacity);
  void paint(QPainter& painter) const;

 private:
  struct Tile {
    QRectF square;
    QImage image;
    QRectF source;
    double opacity;
  };
  QTransform m_levelToScreen;
  bool m_smooth;
  std::vector<Tile> m_tiles;
};
