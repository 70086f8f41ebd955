// The drawer's list of municipalities: numbered badges coloured by selection and hover.
#pragma once

#include "data/Municipio.h"
#include "material/RowList.h"

#include <memory>
#include <optional>

class ListRow;

// Shows the rows it is given, each with its municipality's id in the badge; the rows in view keep
// their widgets across updates, so colour changes animate.
class DrawerList : public RowList {
  Q_OBJECT
 public:
  explicit DrawerList(QWidget* parent = nullptr);

  void setRows(std::shared_ptr<const MunicipioList> rows, const std::optional<Municipio>& seleccionado,
               const std::optional<Municipio>& hover);

  QString accessibleRowName(int index) const override;
  bool isRowSelected(int index) const override;

 signals:
  void municipioClicked(const Municipio& m);

 private:
  void buildRow(int index, ListRow& row) const;
  const Municipio* entry(int index) const;
  // Row of the selected municipality, -1 when it is not listed.
  int selectedRow() const;

  std::shared_ptr<const MunicipioList> rows_ = std::make_shared<const MunicipioList>();
  std::optional<Municipio> seleccionado_;
  std::optional<Municipio> hover_;
};
