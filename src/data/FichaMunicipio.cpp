#include "data/FichaMunicipio.h"

#include "data/InfoValues.h"
#include "data/JsonText.h"

namespace {

QString textOr(const InfoRecord& record, std::string_view name, const QString& fallback) {
  const std::string_view names[] = {name};
  const auto value = firstNonNull(record, names);
  return value ? jsonTextForm(*value) : fallback;
}

}  // namespace

FichaMunicipio FichaMunicipio::fromRecord(const InfoRecord& record) {
  FichaMunicipio ficha;
  ficha.poblacion = textOr(record, "poblacion", QStringLiteral("N/D"));
  ficha.superficie = textOr(record, "superficie_km2", QStringLiteral("N/D"));
  ficha.descripcion =
      textOr(record, "descripcion", QStringLiteral("Sin descripción disponible."));
  ficha.historia =
      textOr(record, "historia",
             QStringLiteral("Este municipio cuenta con una historia rica en cultura y tradiciones."));
  for (std::size_t i = 0; i < kInfoSecciones.size(); ++i) {
    ficha.secciones[i] = asList(firstNonNull(record, kInfoSecciones[i].miembros));
  }
  return ficha;
}
