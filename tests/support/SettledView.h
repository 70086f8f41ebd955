#pragma once

#include "map/MapView.h"
#include "map/VectorRenderer.h"

#include <QCoreApplication>
#include <QImage>
#include <QSemaphore>

#include <memory>
#include <utility>

// Lets the view's render jobs land: each round paints the view, which asks for what it lacks,
// waits for the render thread and delivers what that handed back.
inline void settleVectors(MapView& view) {
  for (int round = 0; round < 50; ++round) {
    view.grab();
    if (!view.vectorsPending()) return;
    VectorRenderer::pool().waitForDone();
    QCoreApplication::sendPostedEvents();
  }
}

// What the view shows once its render jobs have landed.
inline QImage settledGrab(MapView& view) {
  settleVectors(view);
  return view.grab().toImage();
}

// Delivers what the render thread finished by now, without painting anything.
inline void landVectors() {
  VectorRenderer::pool().waitForDone();
  QCoreApplication::sendPostedEvents();
}

// Keeps the render thread busy until released: the jobs asked for meanwhile wait their turn.
class RenderGate {
 public:
  RenderGate() {
    VectorRenderer::pool().start([open = m_open] { open->acquire(); });
  }
  ~RenderGate() { release(); }
  RenderGate(const RenderGate&) = delete;
  RenderGate& operator=(const RenderGate&) = delete;
  void release() {
    if (std::exchange(m_closed, false)) m_open->release();
  }

 private:
  std::shared_ptr<QSemaphore> m_open = std::make_shared<QSemaphore>();
  bool m_closed = true;
};
