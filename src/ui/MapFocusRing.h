// The map's focus ring: drawn over the map while the map holds focus that came from the keyboard.
#pragma once

#include <QWidget>

class FocusIndicator;

class MapFocusRing : public QWidget {
  Q_OBJECT
 public:
  // A child of `map` that covers it, shown only with the ring.
  explicit MapFocusRing(QWidget* map);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};
