#pragma once

#include <QAbstractScrollArea>
#include <QMap>

#include <functional>
#include <memory>

class FocusIndicator;
class ListRow;
class QAccessibleInterface;
class RowItems;

// Vertically scrolling list of ListRows of fixed height with 1-px separators between them. Only
// the rows in view exist; they are built on demand as they scroll in and dropped as they leave.
// Rows are widgets (not delegate paintings) so that each keeps its own running colour
// transitions across refreshes. The list is one stop in the Tab order with a current row: Up,
// Down, Home, End, Page Up and Page Down move it, and Enter, Return or Space report it as clicked.
// Assistive technology sees a list of selectable items, one for every entry, built or not.
class RowList : public QAbstractScrollArea {
  Q_OBJECT

 public:
  // Configures `row` to show entry `index`. Called for new rows and again by refresh().
  using RowBuilder = std::function<void(int index, ListRow& row)>;

  explicit RowList(QWidget* parent = nullptr);
  ~RowList() override;

  void setRowBuilder(RowBuilder builder);
  // Sets the number of entries and reconfigures the rows in view, which keep their widgets, so
  // colour changes animate.
  void setRowCount(int count);
  int rowCount() const { return count_; }
  void refresh();

  // The row showing `index`, or nullptr when it is not built.
  ListRow* rowAt(int index) const { return rows_.value(index, nullptr); }
  int builtRowCount() const { return int(rows_.size()); }
  // Top of row `index` in content coordinates.
  static int rowTop(int index);
  void scrollToRow(int index);

  // The row keys act on: -1 while the list is empty. A new row count makes it the first row.
  int currentRow() const { return current_; }
  // Makes `index` current and scrolls it fully into view; out-of-range indices are ignored.
  void setCurrentRow(int index);
  // Makes `index` current and reports it as clicked.
  void activateRow(int index);

  // What assistive technology reads for entry `index`, built or not: "<number>. <title>" of the
  // row built for it, by default.
  virtual QString accessibleRowName(int index) const;
  virtual bool isRowSelected(int index) const;
  // The entries were replaced: assistive technology hears of it once, as one change of the list.
  void rowsReplaced();
  // Entry `from` is no longer selected and `to` is (-1: none).
  void selectionMoved(int from, int to);
  // The item assistive technology reads for entry `index`; nullptr when out of range.
  QAccessibleInterface* accessibleRow(int index) const;

 signals:
  void rowClicked(int index);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  void layoutRows(bool reconfigure);
  int contentHeight() const;
  void ensureVisible(int index);
  void showFocus();
  void announceCurrent();

  RowBuilder builder_;
  int count_ = 0;
  int current_ = -1;
  QMap<int, ListRow*> rows_;
  FocusIndicator* focus_;
  std::unique_ptr<RowItems> items_;
};
