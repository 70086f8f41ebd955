#include "map/Attribution.h"

#include <QFontMetricsF>
#include <QString>

void paintAttribution(QPainter& painter, const QRectF& viewRect) {
  painter.save();
  QFont font = painter.font();
  font.setPixelSize(11);
  painter.setFont(font);
  const QString text = QString::fromUtf16(kAttributionText);
  const QFontMetricsF metrics(font);
  const QSizeF box(metrics.horizontalAdvance(text) + 8.0, metrics.height() + 2.0);
  const QRectF rect(viewRect.right() - box.width(), viewRect.bottom() - box.height(), box.width(),
                    box.height());
  painter.fillRect(rect, QColor(255, 255, 255, 190));
  painter.setPen(QColor(0x33, 0x33, 0x33));
  painter.drawText(rect, Qt::AlignCenter, text);
  painter.restore();
}
