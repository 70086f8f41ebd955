#include "material/MenuCloseIcon.h"

#include "material/AnimationController.h"
#include "material/Theme.h"

#include <QPainter>

#include <algorithm>

namespace {

struct Bar {
  QPointF from;
  QPointF to;
};

QPointF mix(const QPointF& a, const QPointF& b, double t) { return a + (b - a) * t; }

}  // namespace

MenuCloseIcon::MenuCloseIcon(QWidget* parent)
    : QWidget(parent), color_(Theme::color(Theme::current().scheme().onSurface)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void MenuCloseIcon::setController(AnimationController* controller) {
  if (controller_) disconnect(controller_, nullptr, this, nullptr);
  controller_ = controller;
  if (!controller) return;
  connect(controller, &AnimationController::valueChanged, this, &MenuCloseIcon::setProgress);
  setProgress(controller->value());
}

void MenuCloseIcon::setProgress(double progress) {
  progress = std::clamp(progress, 0.0, 1.0);
  if (progress == progress_) return;
  progress_ = progress;
  update();
}

void MenuCloseIcon::setColor(const QColor& color) {
  color_ = color;
  update();
}

void MenuCloseIcon::paintEvent(QPaintEvent*) {
  // Drawn in a 24-unit box like the glyphs: three bars 18 wide at y 6, 12, 18; the cross spans
  // 5..19. The outer bars swing onto the diagonals while the middle one shrinks away.
  const double t = progress_;
  const double scale = qMin(width(), height()) / 24.0;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate((width() - 24.0 * scale) / 2.0, (height() - 24.0 * scale) / 2.0);
  painter.scale(scale, scale);
  QPen pen(color_, 2.0, Qt::SolidLine, Qt::FlatCap);
  painter.setPen(pen);

  const Bar top{mix({3, 6}, {5.5, 5.5}, t), mix({21, 6}, {18.5, 18.5}, t)};
  const Bar bottom{mix({3, 18}, {5.5, 18.5}, t), mix({21, 18}, {18.5, 5.5}, t)};
  painter.drawLine(top.from, top.to);
  painter.drawLine(bottom.from, bottom.to);
  const double half = 9.0 * (1.0 - t);
  if (half > 0.0) painter.drawLine(QPointF(12 - half, 12), QPointF(12 + half, 12));
}
