// Holds the information card at the top centre of the map, fading and sliding as it comes and goes.
#pragma once

#include "material/ImplicitTransition.h"

#include <QPointer>
#include <QWidget>

class QGraphicsOpacityEffect;

// The content takes its own size, centred 12 from the top of the map area (its shadow may reach
// above). The content switches at once; fade (230 ms linear) and slide (-0.15 of the content's
// height, 230 ms ease-out cubic) follow whether a card is shown. The widget covers only the card,
// so input elsewhere reaches the map.
class CardOverlay : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kDurationMs = 230;
  static constexpr double kSlide = -0.15;

  explicit CardOverlay(QWidget* parent);

  // Replaces the content (nullptr: the empty box) and retargets the fade and the slide.
  void setContent(QWidget* content);
  QWidget* content() const { return content_; }
  double opacity() const { return fade_.value(); }
  QPointF slide() const { return slide_.value(); }
  // Places the overlay over its parent from the current content and transitions.
  void place();

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> content_;
  QGraphicsOpacityEffect* effect_;
  OpacityTransition fade_;
  OffsetTransition slide_;
};
