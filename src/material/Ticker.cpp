#include "material/Ticker.h"

Ticker::Ticker(QObject* parent, Clock* clock)
    : QObject(parent), clock_(clock ? clock : &Clock::current()) {}

Ticker::~Ticker() { stop(); }

void Ticker::start() {
  if (!clock_) return;
  stop();
  startMs_ = clock_->nowMs();
  active_ = true;
  connect(clock_, &Clock::frame, this, &Ticker::onFrame);
  clock_->addListener();
}

void Ticker::stop() {
  if (!active_) return;
  active_ = false;
  if (!clock_) return;
  disconnect(clock_, &Clock::frame, this, &Ticker::onFrame);
  clock_->removeListener();
}

void Ticker::onFrame() {
  if (active_ && clock_) emit tick(clock_->nowMs() - startMs_);
}
