#include "material/RowList.h"

#include "material/ListRow.h"
#include "material/Theme.h"

#include <QPainter>
#include <QScrollBar>

namespace {
constexpr int kSeparator = 1;
constexpr int kPitch = ListRow::kHeight + kSeparator;
}  // namespace

RowList::RowList(QWidget* parent) : QAbstractScrollArea(parent) {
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
  count_ = qMax(0, count);
  refresh();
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
        if (index >= 0) emit rowClicked(index);
      });
      rows_.insert(i, row);
    }
    if (builder_ && (fresh || reconfigure)) builder_(i, *row);
    if (fresh) row->skipTransitions();
    row->setGeometry(0, rowTop(i) - offset, viewport()->width(), ListRow::kHeight);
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
