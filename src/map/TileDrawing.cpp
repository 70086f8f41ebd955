#include "map/TileDrawing.h"

#include <cmath>

void TileDrawing::add(const QRectF& square, const QImage& image, const QRectF& source, double opacity) {
  m_tiles.push_back({square, image, source.isNull() ? QRectF(image.rect()) : source, opacity});
}

void TileDrawing::paint(QPainter& painter) const {
  if (m_tiles.empty()) return;
  painter.save();
  const QTransform toDevice = m_levelToScreen * painter.worldTransform();
  const bool axisAligned = toDevice.type() <= QTransform::TxScale;
  painter.setWorldTransform(axisAligned ? QTransform() : toDevice);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, m_smooth);
  // Turned squares meet at edges that no whole pixel follows; half a pixel of overlap keeps the
  // background from showing through where they meet.
  const double margin = axisAligned ? 0.0 : 0.5 / std::sqrt(std::abs(toDevice.determinant()));
  for (const Tile& tile : m_tiles) {
    painter.setOpacity(tile.opacity);
    if (!axisAligned) {
      painter.drawImage(tile.square.adjusted(-margin, -margin, margin, margin), tile.image, tile.source);
      continue;
    }
    // Unfiltered scaling leaves a one-pixel seam between neighbours unless their shared edges fall
    // on whole pixels.
    const QRectF device = toDevice.mapRect(tile.square);
    const QRectF snapped(QPointF(std::round(device.left()), std::round(device.top())),
                         QPointF(std::round(device.right()), std::round(device.bottom())));
    painter.drawImage(snapped, tile.image, tile.source);
  }
  painter.restore();
}
