#include "data/FichaMunicipio.h"
#include "data/InfoRecords.h"
#include "data/Municipio.h"

#include <benchmark/benchmark.h>

#include <QByteArray>

#include <string>

namespace {

// 43 records shaped like the shipped ones: two texts, figures and every list section.
QByteArray sampleInfo() {
  std::string json = "[";
  for (int i = 0; i < 43; ++i) {
    if (i > 0) json += ",";
    const std::string n = std::to_string(i);
    json += R"({"nombre": "Municipio Número )" + n + R"(", "poblacion": 12345, "superficie_km2": 1234.56,
      "descripcion": "Texto descriptivo de dos o tres oraciones sobre el municipio y su cabecera.",
      "historia": "Texto histórico de dos o tres oraciones sobre la fundación y su desarrollo.",
      "sucesos_importantes": [{"anio": 1749, "evento": "Fundación de la villa"},
                              {"anio": 1824, "evento": "Se integra al estado"}, "Otro suceso"],
      "economia": "Agricultura; ganadería; comercio",
      "educacion": ["Escuelas primarias y secundarias", "Centro de salud"],
      "festividades": "Fiesta patronal\nFeria anual",
      "clima": "Semiárido cálido",
      "cultura_y_turismo": "Parroquia — plaza principal — presa",
      "datos_curiosos": ["Dato uno", "Dato dos"]})";
  }
  json += "]";
  return QByteArray(json.data(), static_cast<qsizetype>(json.size()));
}

void BM_ParseInfoRecords(benchmark::State& state) {
  const QByteArray json = sampleInfo();
  for (auto _ : state) benchmark::DoNotOptimize(parseInfoRecords(json));
  state.SetBytesProcessed(state.iterations() * json.size());
}
BENCHMARK(BM_ParseInfoRecords);

// What one card build does: the linear lookup (worst case, the last record) and the display values.
void BM_LookupAndFicha(benchmark::State& state) {
  const InfoRecords records = parseInfoRecords(sampleInfo());
  const Municipio municipio(1, QStringLiteral("MUNICIPIO NÚMERO 42"), std::nullopt, {});
  for (auto _ : state) {
    const InfoRecord record = buscarInfoMunicipio(records, municipio);
    benchmark::DoNotOptimize(FichaMunicipio::fromRecord(record));
  }
}
BENCHMARK(BM_LookupAndFicha);

}  // namespace

BENCHMARK_MAIN();
