// Boundary text to records or one diagnostic.
#include "FuzzCheck.h"

#include "data/GeoJsonLoader.h"
#include "data/TextRules.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const GeoJsonLoad load =
      parseMunicipiosGeoJson(std::string_view(reinterpret_cast<const char*>(data), size));
  if (load.error) {
    FUZZ_CHECK(load.municipios.empty());
    const QString diagnostic = geoJsonDiagnostic(*load.error);
    FUZZ_CHECK(diagnostic.startsWith(
        QStringLiteral("ERROR cargando GeoJSON \"assets/geo/tamaulipas_municipios.geojson\": ")));
    FUZZ_CHECK(diagnostic.contains(u'\n'));
    FUZZ_CHECK(!load.error->description().isEmpty());
    return 0;
  }
  for (std::size_t i = 0; i < load.municipios.size(); ++i) {
    const Municipio& municipio = load.municipios[i];
    FUZZ_CHECK(municipio.id() == static_cast<std::int64_t>(i + 1));
    FUZZ_CHECK(!municipio.rings().empty());
    for (const Ring& ring : municipio.rings()) FUZZ_CHECK(ring.size() >= 4);
    if (i > 0) {
      FUZZ_CHECK(!textrules::lessByCodeUnits(municipio.nombre(), load.municipios[i - 1].nombre()));
    }
  }
  return 0;
}
