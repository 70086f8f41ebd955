// The card's one scrolling area: as tall as its content, so short content makes a short card.
#include "ui/CardScrollArea.h"

#include "material/Theme.h"

#include <QEvent>
#include <QScrollBar>
#include <QScroller>

CardScrollArea::CardScrollArea(QWidget* content, QWidget* parent) : QScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setWidgetResizable(true);
  viewport()->setAutoFillBackground(false);
  setWidget(content);
  // setWidget() makes the content opaque, and Qt scrolls opaque widgets by copying their pixels,
  // translucent panel shadows included, which leaves marks; see-through content is repainted.
  content->setAutoFillBackground(false);
  // Focus moves to the controls inside, and the area scrolls to show them.
  setFocusPolicy(Qt::NoFocus);
  content->installEventFilter(this);
  QScroller::grabGesture(viewport(), QScroller::TouchGesture);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  // A slim bar without arrows, kept clear of the rounded corners.
  QColor thumb = Theme::color(Theme::current().scheme().onSurfaceVariant);
  thumb.setAlphaF(0.35f);
  verticalScrollBar()->setStyleSheet(
      QStringLiteral("QScrollBar:vertical { background: transparent; width: 8px; margin: 14px 2px 14px 0; }"
                     "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 32px; }"
                     "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                     "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }")
          .arg(thumb.name(QColor::HexArgb)));
}

int CardScrollArea::heightForWidth(int width) const { return widget()->heightForWidth(width); }

QSize CardScrollArea::sizeHint() const {
  const int w = widget()->sizeHint().width();
  return {w, heightForWidth(w)};
}

bool CardScrollArea::eventFilter(QObject* watched, QEvent* event) {
  // The content's height changed (a section opening or closing): the card follows it.
  if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
  return QScrollArea::eventFilter(watched, event);
}
