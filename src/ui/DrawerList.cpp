// The drawer's list of municipalities: numbered badges coloured by selection and hover.
#include "ui/DrawerList.h"

#include "material/ListRow.h"
#include "ui/HighlightStyle.h"

DrawerList::DrawerList(QWidget* parent) : RowList(parent) {
  setRowBuilder([this](int index, ListRow& row) { buildRow(index, row); });
  connect(this, &RowList::rowClicked, this, [this](int index) {
    // The rows shown may be replaced by the click's own handling: keep this one alive.
    const std::shared_ptr<const MunicipioList> rows = rows_;
    if (index >= 0 && index < static_cast<int>(rows->size())) emit municipioClicked((*rows)[size_t(index)]);
  });
}

void DrawerList::setRows(std::shared_ptr<const MunicipioList> rows,
                         const std::optional<Municipio>& seleccionado,
                         const std::optional<Municipio>& hover) {
  const bool replaced = rows != rows_;
  const int selectedBefore = replaced ? -1 : selectedRow();
  rows_ = std::move(rows);
  seleccionado_ = seleccionado;
  hover_ = hover;
  const int count = static_cast<int>(rows_->size());
  if (rowCount() != count) {
    setRowCount(count);
  } else {
    refresh();
    if (replaced) rowsReplaced();
  }
  // Replaced entries are new items, read afresh; otherwise a move of the selection is news.
  const int selectedAfter = selectedRow();
  if (!replaced && selectedAfter != selectedBefore) selectionMoved(selectedBefore, selectedAfter);
}

const Municipio* DrawerList::entry(int index) const {
  return index >= 0 && index < static_cast<int>(rows_->size()) ? &(*rows_)[static_cast<size_t>(index)] : nullptr;
}

int DrawerList::selectedRow() const {
  if (!seleccionado_) return -1;
  for (int i = 0; i < static_cast<int>(rows_->size()); ++i) {
    if ((*rows_)[static_cast<size_t>(i)].id() == seleccionado_->id()) return i;
  }
  return -1;
}

QString DrawerList::accessibleRowName(int index) const {
  const Municipio* m = entry(index);
  return m ? QString::number(m->id()) + QStringLiteral(". ") + m->nombre() : QString();
}

bool DrawerList::isRowSelected(int index) const { return index >= 0 && index == selectedRow(); }

void DrawerList::buildRow(int index, ListRow& row) const {
  const Municipio* found = entry(index);
  if (!found) return;
  const Municipio& m = *found;
  const Highlight highlight = highlightOf(m, seleccionado_, hover_);
  const HighlightStyle& style = styleOf(highlight);
  row.setNumber(static_cast<int>(m.id()));
  row.setTitle(m.nombre());
  row.setSelected(highlight == Highlight::selected);
  row.setBackgroundColor(style.rowBackground);
  row.setBadgeColor(style.badge);
  row.setBadgeTextColor(Qt::white);
}
