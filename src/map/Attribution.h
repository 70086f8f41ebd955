#pragma once

#include <QPainter>
#include <QRectF>

// The tile licence's credit, small in the bottom-right corner of the view.
inline constexpr auto kAttributionText = u"\u00A9 OpenStreetMap contributors";

void paintAttribution(QPainter& painter, const QRectF& viewRect);
