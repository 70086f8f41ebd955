// The drawer's search: which municipalities a search text keeps.
#include "ui/MunicipioFilter.h"

#include "data/TextRules.h"

std::shared_ptr<const MunicipioList> filterMunicipios(
    const std::shared_ptr<const MunicipioList>& municipios, const QString& text) {
  const QString q = textrules::lower(textrules::trim(text));
  if (q.isEmpty()) return municipios;
  auto rows = std::make_shared<MunicipioList>();
  for (const Municipio& m : *municipios) {
    if (textrules::lower(m.nombre()).contains(q)) rows->push_back(m);
  }
  return rows;
}
