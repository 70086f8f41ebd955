#include "material/Ticker.h"

Ticker::Ticker(QObject* parent) : QObject(parent), clock_(FrameClock::current()) {}

Ticker::~Ticker() { stop(); }

void Ticker::start() {
  if (!clock_) return;
  stop();
  startMs_ = clock_->nowMs();
  active_ = true;
  connect(clock_, &FrameClock::frame, this, &Ticker::onFrame);
  clock_->addListener();
}

void Ticker::stop() {
  if (!active_) return;
  active_ = false;
  if (!clock_) return;
  disconnect(clock_, &FrameClock::frame, this, &Ticker::onFrame);
  clock_->removeListener();
}

void Ticker::onFrame() {
  if (active_ && clock_) emit tick(clock_->nowMs() - startMs_);
}
