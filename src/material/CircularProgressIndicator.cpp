#include "material/CircularProgressIndicator.h"

#include "material/Curves.h"
#include "material/Theme.h"
#include "material/Ticker.h"

#include <QPainter>

#include <cmath>

namespace {
constexpr double kStroke = 4.0;
constexpr qint64 kCycleMs = 1333;
constexpr double kMinSweep = 10.0;
constexpr double kMaxSweep = 270.0;
constexpr double kTurnDegreesPerMs = 360.0 / 1568.0;
}  // namespace

CircularProgressIndicator::CircularProgressIndicator(QWidget* parent)
    : QWidget(parent), ticker_(new Ticker(this)) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  connect(ticker_, &Ticker::tick, this, [this](qint64 elapsed) {
    elapsed_ = elapsed;
    update();
  });
}

bool CircularProgressIndicator::isAnimating() const { return ticker_->isActive(); }

void CircularProgressIndicator::showEvent(QShowEvent*) { ticker_->start(); }

void CircularProgressIndicator::hideEvent(QHideEvent*) { ticker_->stop(); }

void CircularProgressIndicator::paintEvent(QPaintEvent*) {
  // Each cycle the head runs ahead in the first half and the tail catches up in the second;
  // the whole arc turns steadily and each cycle starts where the last one's tail stopped.
  const qint64 cycle = elapsed_ / kCycleMs;
  const double phase = double(elapsed_ % kCycleMs) / double(kCycleMs);
  const QEasingCurve ease = curves::easeOutCubic();
  const double grow = ease.valueForProgress(qMin(1.0, phase * 2.0));
  const double shrink = ease.valueForProgress(qMax(0.0, phase * 2.0 - 1.0));
  const double span = kMaxSweep - kMinSweep;
  const double head = kMinSweep + span * grow;
  const double tail = span * shrink;
  const double start = std::fmod(elapsed_ * kTurnDegreesPerMs + cycle * span, 360.0) + tail;
  const double sweep = head - tail;

  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Theme::color(Theme::current().scheme().primary), kStroke, Qt::SolidLine,
                      Qt::SquareCap));
  const double side = qMin(width(), height()) - kStroke;
  const QRectF box((width() - side) / 2.0, (height() - side) / 2.0, side, side);
  // Qt angles are counter-clockwise from 3 o'clock in 1/16 degree; draw clockwise from 12.
  painter.drawArc(box, int(std::lround((90.0 - start) * 16.0)), int(std::lround(-sweep * 16.0)));
}
