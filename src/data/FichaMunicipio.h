#pragma once

#include "data/InfoRecords.h"
#include "data/InfoSecciones.h"

#include <QString>
#include <QStringList>

#include <array>

// The display values of one municipality's information, built anew for each card.
struct FichaMunicipio {
  QString poblacion;
  QString superficie;
  QString descripcion;
  QString historia;
  std::array<QStringList, kInfoSecciones.size()> secciones;  // in kInfoSecciones order

  // Missing members take their defaults; the empty record gives every default.
  static FichaMunicipio fromRecord(const InfoRecord& record);
};
