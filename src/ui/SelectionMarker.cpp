// The pulsing circle painted over the selected municipality's centre.
#include "ui/SelectionMarker.h"

#include <algorithm>

namespace selectionmarker {
namespace {
constexpr QRgb kColor = 0xFF9B6969;
constexpr double kBorder = 2.0;
}  // namespace

double scaleAt(double t) { return 0.55 + 0.55 * t; }

double opacityAt(double t) { return std::clamp(1.0 - 0.9 * t, 0.0, 1.0); }

void paint(QPainter& painter, const QRectF& box, double t) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setOpacity(painter.opacity() * opacityAt(t));
  const QPointF centre = box.center();
  painter.translate(centre);
  painter.scale(scaleAt(t), scaleAt(t));
  painter.translate(-centre);
  QColor fill = QColor::fromRgba(kColor);
  fill.setAlphaF(0.35f);
  // The border lies inside the circle's edge.
  const double diameter = kSize - kBorder;
  const QRectF inner(centre.x() - diameter / 2, centre.y() - diameter / 2, diameter, diameter);
  painter.setPen(QPen(QColor::fromRgba(kColor), kBorder));
  painter.setBrush(fill);
  painter.drawEllipse(inner);
  painter.restore();
}

}  // namespace selectionmarker
