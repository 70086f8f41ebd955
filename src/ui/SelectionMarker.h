// The pulsing circle painted over the selected municipality's centre.
#pragma once

#include <QPainter>
#include <QRectF>

// The pulsing circle over the selected municipality's centre, at pulse value t (0..1):
// scaled 0.55 + 0.55 t about its centre, drawn at opacity 1 - 0.9 t.
namespace selectionmarker {

inline constexpr double kSize = 56.0;
// The box that holds every frame: at its largest the circle is 1.1 times kSize across, and the
// repaint of a frame must cover the whole of it.
inline constexpr double kExtent = kSize * 1.1;

double scaleAt(double t);
double opacityAt(double t);
// The circle, kSize across before scaling, centred in `box`.
void paint(QPainter& painter, const QRectF& box, double t);

}  // namespace selectionmarker
