// Holds the information card at the top centre of the map, fading and sliding as it comes and goes.
#include "ui/CardOverlay.h"

#include "material/Curves.h"
#include "material/Surface.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>

#include <algorithm>
#include <chrono>

namespace {
constexpr int kTopMargin = 12;
}

CardOverlay::CardOverlay(QWidget* parent)
    : QWidget(parent),
      effect_(new QGraphicsOpacityEffect(this)),
      fade_(0.0, std::chrono::milliseconds(kDurationMs), curves::linear(), this),
      slide_(QPointF(0.0, kSlide), std::chrono::milliseconds(kDurationMs), curves::easeOutCubic(),
             this) {
  effect_->setOpacity(0.0);
  setGraphicsEffect(effect_);
  connect(&fade_, &TransitionTiming::changed, this, [this] { effect_->setOpacity(fade_.value()); });
  connect(&slide_, &TransitionTiming::changed, this, &CardOverlay::place);
  parent->installEventFilter(this);
  hide();
}

void CardOverlay::setContent(QWidget* content) {
  if (content_ && content_ != content) content_->deleteLater();
  content_ = content;
  if (content) {
    content->setParent(this);
    content->show();
  }
  const bool shown = content != nullptr;
  fade_.setTarget(shown ? 1.0 : 0.0);
  slide_.setTarget(QPointF(0.0, shown ? 0.0 : kSlide));
  place();
}

void CardOverlay::place() {
  if (!content_) {
    // The empty box: nothing to draw and nothing to catch input.
    hide();
    return;
  }
  // A raised surface paints its shadow around the card's box, so the overlay makes room for it.
  const auto* surface = qobject_cast<const Surface*>(content_.data());
  const QMargins shadow = surface ? surface->shadowMargins() : QMargins();
  const QSize hint =
      content_->sizeHint().expandedTo(content_->minimumSize()).boundedTo(content_->maximumSize());
  const int outerWidth = hint.width();
  int height = content_->hasHeightForWidth() ? content_->heightForWidth(outerWidth) : hint.height();
  height = std::min(height, content_->maximumHeight());
  content_->setGeometry(0, 0, outerWidth, height);
  const QWidget* area = parentWidget();
  const int x = (area->width() - outerWidth) / 2;
  const int y = kTopMargin - shadow.top() + qRound(slide_.value().y() * height);
  setGeometry(x, y, outerWidth, height);
  show();
  raise();
}

bool CardOverlay::event(QEvent* event) {
  // The card's size hint changed (a section opening or closing): size it again.
  if (event->type() == QEvent::LayoutRequest) place();
  return QWidget::event(event);
}

bool CardOverlay::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) place();
  return QWidget::eventFilter(watched, event);
}
