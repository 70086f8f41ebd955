#pragma once

#include <QAbstractButton>

class FocusIndicator;

// A button that shows Material states: it knows whether the pointer is over it (also when the
// button moves under a resting pointer) and whether it is pressed, carries a focus indicator for
// keyboard focus, and Enter and Return press it as Space does. Subclasses paint.
class StateButton : public QAbstractButton {
  Q_OBJECT

 public:
  explicit StateButton(QWidget* parent = nullptr);

  bool isHovered() const { return hovered_; }

 protected:
  // Opacity of the state layer over the button: pressed, hovered, or none.
  double stateLayerOpacity() const;
  const FocusIndicator& focusIndicator() const { return *focus_; }

  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  FocusIndicator* focus_;
  bool hovered_ = false;
};
