#include "map/handler/TapHandler.h"

#include <QGuiApplication>
#include <QStyleHints>

#include <cmath>

void TapHandler::press(QPointF pos, bool ctrlHeld) {
  m_candidate = !ctrlHeld && !m_afterDoubleClick;
  m_pressPos = pos;
}

void TapHandler::move(QPointF pos) {
  const QPointF d = pos - m_pressPos;
  if (std::hypot(d.x(), d.y()) >= QGuiApplication::styleHints()->startDragDistance()) {
    m_candidate = false;
  }
}

void TapHandler::release(QPointF pos) {
  m_afterDoubleClick = false;
  if (!m_candidate) return;
  m_candidate = false;
  // Wait out the double-click interval: a second click turns the pair into a zoom instead.
  const quint64 generation = ++m_generation;
  m_target.clock().callLater(QGuiApplication::styleHints()->mouseDoubleClickInterval(), this,
                             [this, generation, pos] {
                               if (generation == m_generation) m_target.reportTap(pos);
                             });
}

void TapHandler::doubleClick() {
  ++m_generation;
  m_candidate = false;
  m_afterDoubleClick = true;
}
