#include "app/WindowPlacement.h"

#include <QStyle>

namespace {
constexpr int kMargin = 32;
}

QRect firstWindowGeometry(const QRect& available, const QSize& preferred) {
  if (available.isEmpty()) return {QPoint(0, 0), preferred};
  QSize room = available.size() - QSize(2 * kMargin, 2 * kMargin);
  // A screen too small for the margin gets the whole area instead.
  if (room.isEmpty()) room = available.size();
  return QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, preferred.boundedTo(room), available);
}
