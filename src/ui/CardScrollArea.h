// The card's one scrolling area: as tall as its content, so short content makes a short card.
#pragma once

#include <QScrollArea>

// The card hugs short content, and the card's maximum height makes longer content scroll. Touch
// drags overshoot and bounce back.
class CardScrollArea : public QScrollArea {
  Q_OBJECT
 public:
  explicit CardScrollArea(QWidget* content, QWidget* parent = nullptr);

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return {0, 0}; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};
