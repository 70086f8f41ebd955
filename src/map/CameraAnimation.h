// The one camera animation a map view runs at a time.
#pragma once

#include <QtGlobal>

#include <functional>

// Runs a step with the clock's time on each frame the view hands it, until the step returns false.
// Starting another replaces it, even from inside its own step.
class CameraAnimation {
 public:
  using Step = std::function<bool(qint64 nowMs)>;

  void start(Step step);
  void stop();
  bool isRunning() const { return bool(m_step); }
  // Runs this frame's step; true while the animation wants another frame.
  bool advance(qint64 nowMs);

 private:
  Step m_step;
  quint64 m_generation = 0;  // tells a step that replaced itself from one that ended
};
