#pragma once

#include <QAccessible>
#include <QWidget>

class FocusIndicator;

// Content that a screen reader reads as one: a Tab stop whose accessible interface is a leaf of
// the given role, named by its accessible name, so that keyboard reading reaches text that takes
// no input. It shows the focus indicator over its whole box while focused from the keyboard.
class ReadingStop : public QWidget {
  Q_OBJECT

 public:
  ReadingStop(QWidget* content, QAccessible::Role role, const QString& name, QWidget* parent = nullptr);

  QWidget* content() const { return content_; }
  QAccessible::Role accessibleRole() const { return role_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* content_;
  QAccessible::Role role_;
  FocusIndicator* focus_;
};

// A box whose children read as the items of a list (ReadingStops of the list item role).
class ReadingList : public QWidget {
  Q_OBJECT

 public:
  explicit ReadingList(QWidget* parent = nullptr);
};
