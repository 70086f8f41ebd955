/*
 * Stretches a child widget over the map that ignores the mouse and never takes focus, and lets a
 * focus indicator watching the map show or hide it. No layout manages the child, so an event
 * filter copies the map's size at each resize.
 */
#include "ui/MapFocusRing.h"

#include "material/FocusIndicator.h"

#include <QEvent>
#include <QPainter>

MapFocusRing::MapFocusRing(QWidget* map) : QWidget(map) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  setGeometry(map->rect());
  hide();
  auto* indicator = new FocusIndicator(map);
  connect(indicator, &FocusIndicator::shownChanged, this, &QWidget::setVisible);
  map->installEventFilter(this);
}

bool MapFocusRing::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
  return QWidget::eventFilter(watched, event);
}

void MapFocusRing::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  FocusIndicator::paintOutline(painter, QRectF(rect()), 0.0);
}
