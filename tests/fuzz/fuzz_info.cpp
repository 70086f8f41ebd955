// Information text to records, every record to its display values, and the lookup by name.
#include "FuzzCheck.h"

#include "data/FichaMunicipio.h"
#include "data/InfoRecords.h"
#include "data/JsonText.h"
#include "data/Municipio.h"

#include <QByteArrayView>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

const std::shared_ptr<const Municipio::Rings> kSquare = std::make_shared<const Municipio::Rings>(
    Municipio::Rings{Ring{{0, 0}, {0, 1}, {1, 1}, {1, 0}}});

QString nameOf(const InfoRecord& record) {
  const auto nombre = record.member("nombre");
  return nombre ? jsonTextForm(*nombre) : QStringLiteral("null");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  InfoRecords records;
  try {
    records = parseInfoRecords(QByteArrayView(data, static_cast<qsizetype>(size)));
  } catch (const InfoLoadError& error) {
    FUZZ_CHECK(!error.message().isEmpty());
    return 0;
  }
  for (const InfoRecord& record : records) {
    FUZZ_CHECK(!record.isEmpty());
    const FichaMunicipio ficha = FichaMunicipio::fromRecord(record);
    for (const QStringList& lines : ficha.secciones) {
      for (const QString& line : lines) FUZZ_CHECK(!line.isEmpty());
    }
    if (!record.isObject()) continue;
    // Every record that is an object is found by its own name, unless an earlier one shares it.
    const Municipio municipio(1, nameOf(record), std::nullopt, kSquare);
    const InfoRecord found = buscarInfoMunicipio(records, municipio);
    FUZZ_CHECK(found.isObject());
    FUZZ_CHECK(nameOf(found).toLower() == municipio.nombre().toLower());
  }
  const FichaMunicipio empty = FichaMunicipio::fromRecord(InfoRecord());
  FUZZ_CHECK(empty.poblacion == QStringLiteral("N/D"));
  return 0;
}
