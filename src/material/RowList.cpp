#include "material/RowList.h"

#include "material/Accessible.h"
#include "material/FocusIndicator.h"
#include "material/ListRow.h"
#include "material/Theme.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>
#include <QPainter>
#include <QScrollBar>

namespace {
constexpr int kSeparator = 1;
constexpr int kPitch = ListRow::kHeight + kSeparator;

// One entry of a list, whether or not a row is built for it.
class RowItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  RowItemAccessible(RowList* list, int index) : list_(list), index_(index) {}

  int index() const { return index_; }

  bool isValid() const override { return list_ && index_ < list_->rowCount(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return list_ ? list_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override {
    return list_ ? QAccessible::queryAccessibleInterface(list_.data()) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name && isValid() ? list_->accessibleRowName(index_) : QString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!isValid()) return {};
    const QWidget* viewport = list_->viewport();
    const QPoint topLeft(0, RowList::rowTop(index_) - list_->verticalScrollBar()->value());
    return {viewport->mapToGlobal(topLeft), QSize(viewport->width(), ListRow::kHeight)};
  }
  QAccessible::Role role() const override { return QAccessible::ListItem; }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) {
      s.invalid = true;
      return s;
    }
    s.selectable = true;
    s.selected = list_->isRowSelected(index_);
    s.focusable = true;
    s.focused = list_->hasFocus() && list_->currentRow() == index_;
    s.invisible = !list_->isVisible();
    const QRect inViewport(0, RowList::rowTop(index_) - list_->verticalScrollBar()->value(),
                           list_->viewport()->width(), ListRow::kHeight);
    s.offscreen = !list_->viewport()->rect().intersects(inViewport);
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }

  QStringList actionNames() const override { return {pressAction()}; }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }
  void doAction(const QString& name) override {
    if (name == pressAction() && isValid()) list_->activateRow(index_);
  }

 private:
  QPointer<RowList> list_;
  int index_;
};

}  // namespace

// The items of one list, made as they are asked for and dropped when the entries are replaced,
// so that a replaced entry is a new object and nothing read of the old one lingers.
class RowItems {
 public:
  explicit RowItems(RowList* list) : list_(list) {}
  ~RowItems() { clear(); }

  QAccessibleInterface* item(int index) {
    if (index < 0 || index >= list_->rowCount()) return nullptr;
    if (QAccessible::Id id = ids_.value(index, 0)) {
      if (QAccessibleInterface* known = QAccessible::accessibleInterface(id)) return known;
    }
    auto* made = new RowItemAccessible(list_, index);
    ids_.insert(index, QAccessible::registerAccessibleInterface(made));
    return made;
  }
  void clear() {
    for (QAccessible::Id id : std::as_const(ids_)) QAccessible::deleteAccessibleInterface(id);
    ids_.clear();
  }

 private:
  RowList* list_;
  QHash<int, QAccessible::Id> ids_;
};

namespace {

// A list of every entry; the viewport and the rows built in it are not part of what it reads.
class RowListAccessible : public QAccessibleWidget {
 public:
  explicit RowListAccessible(RowList* list) : QAccessibleWidget(list, QAccessible::List) {}

  int childCount() const override { return list()->rowCount(); }
  QAccessibleInterface* child(int index) const override { return list()->accessibleRow(index); }
  int indexOfChild(const QAccessibleInterface* child) const override {
    const auto* item = dynamic_cast<const RowItemAccessible*>(child);
    return item && list()->accessibleRow(item->index()) == child ? item->index() : -1;
  }
  QAccessibleInterface* focusChild() const override {
    return list()->hasFocus() ? list()->accessibleRow(list()->currentRow()) : nullptr;
  }

 private:
  RowList* list() const { return static_cast<RowList*>(widget()); }
};

}  // namespace

RowList::RowList(QWidget* parent)
    : QAbstractScrollArea(parent), focus_(new FocusIndicator(this)), items_(std::make_unique<RowItems>(this)) {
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

RowList::~RowList() = default;

QString RowList::accessibleRowName(int index) const {
  const ListRow* row = rowAt(index);
  return row ? QString::number(row->number()) + QStringLiteral(". ") + row->title() : QString();
}

bool RowList::isRowSelected(int index) const {
  const ListRow* row = rowAt(index);
  return row && row->isSelected();
}

QAccessibleInterface* RowList::accessibleRow(int index) const { return items_->item(index); }

void RowList::rowsReplaced() {
  items_->clear();
  QAccessibleTableModelChangeEvent event(this, QAccessibleTableModelChangeEvent::ModelReset);
  QAccessible::updateAccessibility(&event);
}

void RowList::selectionMoved(int from, int to) {
  QAccessible::State changed;
  changed.selected = true;
  for (int index : {from, to}) {
    if (QAccessibleInterface* item = index == -1 ? nullptr : accessibleRow(index)) {
      QAccessibleStateChangeEvent event(item, changed);
      QAccessible::updateAccessibility(&event);
    }
  }
  // What Qt's AT-SPI bridge turns into the new item's "selected" state change.
  if (QAccessibleInterface* item = to == -1 ? nullptr : accessibleRow(to)) {
    QAccessibleEvent event(item, QAccessible::Selection);
    QAccessible::updateAccessibility(&event);
  }
}

void RowList::activateRow(int index) {
  if (index < 0 || index >= count_) return;
  current_ = index;
  showFocus();
  emit rowClicked(index);
}

void RowList::setRowBuilder(RowBuilder builder) {
  builder_ = std::move(builder);
  refresh();
}

void RowList::setRowCount(int count) {
  count = qMax(0, count);
  const bool replaced = count != count_;
  if (replaced) current_ = count > 0 ? 0 : -1;
  count_ = count;
  refresh();
  if (replaced) rowsReplaced();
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
  if (QAccessibleInterface* item = accessibleRow(current_)) {
    QAccessibleEvent event(item, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
  }
}

void RowList::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  if (current_ >= 0) ensureVisible(current_);
  showFocus();
  // After the list's own focus event, which the toolkit sends once this returns: the row taking
  // the focus is the last news, and what a screen reader says.
  QMetaObject::invokeMethod(this, &RowList::announceCurrent, Qt::QueuedConnection);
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
      connect(row, &ListRow::clicked, this, [this, row] { activateRow(rows_.key(row, -1)); });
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
