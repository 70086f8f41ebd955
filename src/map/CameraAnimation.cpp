// Frame-by-frame stepping of a map view's camera animation.
#include "map/CameraAnimation.h"

#include <utility>

void CameraAnimation::start(Step step) {
  ++m_generation;
  m_step = std::move(step);
}

void CameraAnimation::stop() {
  ++m_generation;
  m_step = nullptr;
}

bool CameraAnimation::advance(qint64 nowMs) {
  if (!m_step) return false;
  const quint64 generation = m_generation;
  const Step step = m_step;  // a copy: the step may replace or stop the animation
  if (step(nowMs)) return true;
  if (generation == m_generation) m_step = nullptr;
  return false;
}
