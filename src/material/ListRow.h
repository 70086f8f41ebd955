#pragma once

#include "material/ImplicitTransition.h"
#include "material/StateButton.h"

#include <QColor>

// One list row: a round badge with a number, then a title. Background and badge colours follow
// their targets through implicit transitions (180 ms ease-out and 200 ms linear). A selected row
// shows its title in the theme's primary colour. Rows take no focus themselves: their list does,
// and shows the focus indicator on its current row, and reads its entries to assistive technology.
class ListRow : public StateButton {
  Q_OBJECT

 public:
  static constexpr int kHeight = 56;

  explicit ListRow(QWidget* parent = nullptr);

  void setNumber(int number);
  int number() const { return number_; }
  void setTitle(const QString& title);
  QString title() const { return title_; }
  void setSelected(bool selected);
  bool isSelected() const { return selected_; }
  // Shows the focus indicator, for the current row of a list that has keyboard focus.
  void setFocusShown(bool shown);
  bool isFocusShown() const { return focusShown_; }

  void setBackgroundColor(const QColor& color);
  void setBadgeColor(const QColor& color);
  // Colour of the badge's number; defaults to the theme's onPrimary.
  void setBadgeTextColor(const QColor& color);
  // Colours shown at this moment (mid-transition while one runs).
  QColor backgroundColor() const { return background_.value(); }
  QColor badgeColor() const { return badge_.value(); }
  QColor titleColor() const;
  // Shows the current targets at once, as for a freshly built row.
  void skipTransitions();

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int number_ = 0;
  QString title_;
  bool selected_ = false;
  bool focusShown_ = false;
  ColorTransition background_;
  ColorTransition badge_;
  QColor badgeText_;
};
