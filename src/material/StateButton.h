#pragma once

#include <QAbstractButton>
#include <QAccessibleWidget>

#include <optional>

class FocusIndicator;

// A button that shows Material states: it knows whether the pointer is over it (also when the
// button moves under a resting pointer) and whether it is pressed, carries a focus indicator for
// keyboard focus, and Enter and Return press it as Space does. Subclasses paint.
class StateButton : public QAbstractButton {
  Q_OBJECT

 public:
  explicit StateButton(QWidget* parent = nullptr);

  bool isHovered() const { return hovered_; }
  // Whether what the button opens is open, for assistive technology; none: it opens nothing.
  // Each change is sent as a state change.
  void setExpanded(std::optional<bool> expanded);
  std::optional<bool> expanded() const { return expanded_; }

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
  std::optional<bool> expanded_;
};

// A push button named by its accessible name, else its text; expandable when it opens something.
class StateButtonAccessible : public QAccessibleWidget {
 public:
  explicit StateButtonAccessible(StateButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

  QString text(QAccessible::Text t) const override;
  QAccessible::State state() const override;
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override;
};
