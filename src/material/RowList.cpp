#include "material/RowList.h"

#include "material/Accessible.h"
#include "material/FocusIndicator.h"
#include "material/ListRow.h"
#include "material/Theme.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

namespace {
constexpr int kSeparator = 1;
constexpr int kPitch = ListRow::kHeight + kSeparator;

// A list whose items are its built rows, skipping the viewport between them.
class RowListAccessible : public QAccessibleWidget {
 public:
  explicit RowListAccessible(RowList* list) : QAccessibleWidget(list, QAccessible::List) {}

  int childCount() const override { return rows().size(); }
  QAccessibleInterface* child(int index) const override {
    const QList<ListRow*> all = rows();
    return index >= 0 && index < all.size() ? QAccessible::queryAccessibleInterface(all[index]) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child ? rows().indexOf(qobject_cast<ListRow*>(child->object())) : -1;
  }
  QAccessibleInterface* focusChild() const override {
    const RowList* list = static_cast<const RowList*>(widget());
    ListRow* row = list->hasFocus() ? list->rowAt(list->currentRow()) : nullptr;
    return row ? QAccessible::queryAccessibleInterface(row) : nullptr;
  }

 private:
  QList<ListRow*> rows() const {
    const RowList* list = static_cast<const RowList*>(widget());
    QList<ListRow*> out;
    for (int i = 0; i < list->rowCount(); ++i) {
      if (ListRow* row = list->rowAt(i)) out.append(row);
    }
    return out;
  }
};

}  // namespace

RowList::RowList(QWidget* parent) : QAbstractScrollArea(parent), focus_(new FocusIndicator(this)) {
  registerAccessible<RowList, RowListAccessible>();
  setFocusPolicy(Qt::TabFocus);
  connect(focus_, &FocusIndicator::shownChanged, this, &RowList::showFocus);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setAutoFillBackground(false);
  verticalScrollBar()->setSingleStep(kPitch / 2);
  // A thin rounded thumb on no track, as Material scrollbars are drawn.
  const QColor thumb = Theme::color(Theme::current().scheme().onSurface);
  verticalScrollBar()->setStyleSheet(
      QStringLiteral("QScrollBar:vertical { background: transparent; width: 8px; margin: 0; }"
                     "QScrollBar::handle:vertical { background: rgba(%1, %2, %3, 35%); border-radius: 3px;"
                     " margin: 0 1px; min-height: 32px; }"
                     "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                     "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
          .arg(thumb.red())
          .arg(thumb.green())
          .arg(thumb.blue()));
}

void RowList::setRowBuilder(RowBuilder builder) {
  builder_ = std::move(builder);
  refresh();
}

void RowList::setRowCount(int count) {
  count = qMax(0, count);
  if (count != count_) current_ = count > 0 ? 0 : -1;
  count_ = count;
  refresh();
}

void RowList::setCurrentRow(int index) {
  if (index < 0 || index >= count_) return;
  current_ = index;
  ensureVisible(index);
  showFocus();
  announceCurrent();
}

void RowList::ensureVisible(int index) {
  QScrollBar* bar = verticalScrollBar();
  const int top = rowTop(index);
  const int bottom = top + ListRow::kHeight;
  if (top < bar->value())
    bar->setValue(top);
  else if (bottom > bar->value() + viewport()->height())
    bar->setValue(bottom - viewport()->height());
}

void RowList::showFocus() {
  for (auto it = rows_.cbegin(); it != rows_.cend(); ++it)
    it.value()->setFocusShown(focus_->isShown() && it.key() == current_);
}

void RowList::announceCurrent() {
  if (!hasFocus()) return;
  if (ListRow* row = rowAt(current_)) {
    QAccessibleEvent event(row, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
  }
}

void RowList::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  if (current_ >= 0) ensureVisible(current_);
  showFocus();
  announceCurrent();
}

void RowList::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier);
  if (count_ == 0 || modifiers != Qt::NoModifier) return QAbstractScrollArea::keyPressEvent(event);
  const int page = qMax(1, viewport()->height() / kPitch);
  const int from = qMax(0, current_);
  switch (event->key()) {
    case Qt::Key_Down: setCurrentRow(qMin(count_ - 1, from + 1)); break;
    case Qt::Key_Up: setCurrentRow(qMax(0, from - 1)); break;
    case Qt::Key_Home: setCurrentRow(0); break;
    case Qt::Key_End: setCurrentRow(count_ - 1); break;
    case Qt::Key_PageDown: setCurrentRow(qMin(count_ - 1, from + page)); break;
    case Qt::Key_PageUp: setCurrentRow(qMax(0, from - page)); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      if (current_ >= 0) emit rowClicked(current_);
      break;
    default: return QAbstractScrollArea::keyPressEvent(event);
  }
  event->accept();
}

void RowList::refresh() {
  verticalScrollBar()->setRange(0, qMax(0, contentHeight() - viewport()->height()));
  verticalScrollBar()->setPageStep(viewport()->height());
  layoutRows(true);
  viewport()->update();
}

int RowList::rowTop(int index) { return index * kPitch; }

void RowList::scrollToRow(int index) { verticalScrollBar()->setValue(rowTop(index)); }

int RowList::contentHeight() const { return count_ == 0 ? 0 : count_ * kPitch - kSeparator; }

void RowList::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  refresh();
}

void RowList::showEvent(QShowEvent* event) {
  QAbstractScrollArea::showEvent(event);
  refresh();
  // Changes made while hidden were never seen; show where they ended, not a transition to it.
  for (ListRow* row : std::as_const(rows_)) row->skipTransitions();
}

void RowList::scrollContentsBy(int, int) { layoutRows(false); }

void RowList::layoutRows(bool reconfigure) {
  // Rows made while the list is being shown would miss being shown themselves; showEvent()
  // builds them once the list is visible.
  if (!isVisible()) return;
  const int offset = verticalScrollBar()->value();
  const int first = qMax(0, offset / kPitch);
  const int last = qMin(count_ - 1, (offset + viewport()->height()) / kPitch);

  for (auto it = rows_.begin(); it != rows_.end();) {
    if (it.key() < first || it.key() > last) {
      // Later: the row may be the one whose click is being delivered right now.
      it.value()->hide();
      it.value()->deleteLater();
      it = rows_.erase(it);
    } else {
      ++it;
    }
  }
  for (int i = first; i <= last; ++i) {
    ListRow* row = rows_.value(i, nullptr);
    const bool fresh = row == nullptr;
    if (fresh) {
      row = new ListRow(viewport());
      connect(row, &ListRow::clicked, this, [this, row] {
        const int index = rows_.key(row, -1);
        if (index < 0) return;
        current_ = index;
        showFocus();
        emit rowClicked(index);
      });
      rows_.insert(i, row);
    }
    if (builder_ && (fresh || reconfigure)) builder_(i, *row);
    if (fresh) row->skipTransitions();
    row->setGeometry(0, rowTop(i) - offset, viewport()->width(), ListRow::kHeight);
    row->setFocusShown(focus_->isShown() && i == current_);
    row->show();
  }
  viewport()->update();
}

void RowList::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  const QColor line = Theme::color(Theme::current().scheme().outlineVariant);
  const int offset = verticalScrollBar()->value();
  for (auto it = rows_.cbegin(); it != rows_.cend(); ++it) {
    if (it.key() + 1 >= count_) continue;
    painter.fillRect(0, rowTop(it.key()) + ListRow::kHeight - offset, viewport()->width(),
                     kSeparator, line);
  }
}
