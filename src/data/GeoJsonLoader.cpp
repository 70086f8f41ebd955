#include "data/GeoJsonLoader.h"

#include "data/JsonText.h"
#include "data/TextRules.h"
#include "platform/AssetStore.h"
#include "platform/DebugLog.h"
#include "platform/HugePages.h"

#include <QCoreApplication>

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <exception>
#include <new>

namespace {

using simdjson::dom::array;
using simdjson::dom::element;
using simdjson::dom::element_type;
using simdjson::dom::object;

constexpr std::array<std::string_view, 4> kNameMembers = {"NOMGEO", "name", "NOM_MUN", "municipio"};
constexpr std::array<std::string_view, 3> kKeyMembers = {"CVEGEO", "clave", "CVE_MUN"};

[[noreturn]] void fail(QString description) { throw GeoJsonError(std::move(description)); }

QString featureLabel(std::int64_t featureNumber) {
  return QStringLiteral("elemento %1 de \"features\"").arg(featureNumber);
}

bool isNull(const std::optional<element>& value) {
  return !value || value->type() == element_type::NULL_VALUE;
}

bool isNumber(element value) {
  const element_type type = value.type();
  return type == element_type::INT64 || type == element_type::UINT64 ||
         type == element_type::DOUBLE;
}

double toDouble(element number) {
  switch (number.type()) {
    case element_type::INT64:
      return static_cast<double>(number.get_int64().value_unsafe());
    case element_type::UINT64:
      return static_cast<double>(number.get_uint64().value_unsafe());
    default:
      return number.get_double().value_unsafe();
  }
}

// Members are looked up in one pass over the object; a repeated name keeps its last value, as
// a JSON object read into a map would.
template <std::size_t N>
std::array<std::optional<element>, N> members(object source,
                                              const std::array<std::string_view, N>& names) {
  std::array<std::optional<element>, N> found;
  for (const simdjson::dom::key_value_pair member : source) {
    for (std::size_t i = 0; i < N; ++i) {
      if (member.key == names[i]) found[i] = member.value;
    }
  }
  return found;
}

// An absent or null member reads as an empty object; any other non-object is an error.
std::optional<object> objectMember(const std::optional<element>& value, const char* name,
                                   std::int64_t featureNumber) {
  if (isNull(value)) return std::nullopt;
  if (value->type() != element_type::OBJECT) {
    fail(QStringLiteral("%1: \"%2\" no es un objeto").arg(featureLabel(featureNumber), QLatin1String(name)));
  }
  return value->get_object().value_unsafe();
}

template <std::size_t N>
std::optional<element> firstPresent(const std::array<std::optional<element>, N>& values) {
  for (const std::optional<element>& value : values) {
    if (!isNull(value)) return value;
  }
  return std::nullopt;
}

Ring toRing(array positions, std::int64_t featureNumber) {
  Ring ring;
  ring.reserve(positions.size());
  for (const element position : positions) {
    array pair;
    if (position.get(pair) == simdjson::SUCCESS) {
      auto it = pair.begin();
      if (it != pair.end()) {
        const element longitude = *it;
        ++it;
        if (it != pair.end()) {
          const element latitude = *it;
          if (isNumber(longitude) && isNumber(latitude)) {
            ring.push_back({toDouble(latitude), toDouble(longitude)});
            continue;
          }
        }
      }
    }
    fail(QStringLiteral("%1: la posición %2 de un anillo no es una lista de al menos dos números")
             .arg(featureLabel(featureNumber))
             .arg(static_cast<qulonglong>(ring.size() + 1)));
  }
  return ring;
}

// The outer ring of one polygon (its first element); holes are not kept. Short rings are dropped
// only after conversion, so a bad position in them still ends the load.
void appendOuterRing(array polygon, Municipio::Rings& rings, std::int64_t featureNumber) {
  const element outer = *polygon.begin();
  array positions;
  if (outer.get(positions) != simdjson::SUCCESS) {
    fail(QStringLiteral("%1: el primer anillo de un polígono no es una lista")
             .arg(featureLabel(featureNumber)));
  }
  Ring ring = toRing(positions, featureNumber);
  if (ring.size() >= 4) rings.push_back(std::move(ring));
}

bool isNonEmptyArray(const std::optional<element>& value, array& out) {
  return value && value->get(out) == simdjson::SUCCESS && out.begin() != out.end();
}

Municipio::Rings ringsOf(std::string_view type, const std::optional<element>& coordinates,
                         std::int64_t featureNumber) {
  Municipio::Rings rings;
  array list;
  if (type == "Polygon") {
    if (isNonEmptyArray(coordinates, list)) appendOuterRing(list, rings, featureNumber);
  } else if (coordinates && coordinates->get(list) == simdjson::SUCCESS) {
    for (const element member : list) {
      array polygon;
      if (isNonEmptyArray(member, polygon)) appendOuterRing(polygon, rings, featureNumber);
    }
  }
  return rings;
}

// Adds the feature's provisional record, or nothing when it is passed over.
void readFeature(element feature, std::int64_t featureNumber, MunicipioList& out) {
  object featureObject;
  if (feature.get(featureObject) != simdjson::SUCCESS) {
    fail(QStringLiteral("%1 no es un objeto").arg(featureLabel(featureNumber)));
  }
  static constexpr std::array<std::string_view, 2> kFeatureMembers = {"properties", "geometry"};
  const auto [propertiesValue, geometryValue] = members(featureObject, kFeatureMembers);
  const std::optional<object> properties =
      objectMember(propertiesValue, "properties", featureNumber);
  const std::optional<object> geometry = objectMember(geometryValue, "geometry", featureNumber);
  if (!geometry) return;

  static constexpr std::array<std::string_view, 2> kGeometryMembers = {"type", "coordinates"};
  const auto [typeValue, coordinates] = members(*geometry, kGeometryMembers);
  // Only a string can have the text form "Polygon" or "MultiPolygon".
  std::string_view type;
  if (!typeValue || typeValue->get(type) != simdjson::SUCCESS) return;
  if (type != "Polygon" && type != "MultiPolygon") return;

  Municipio::Rings rings = ringsOf(type, coordinates, featureNumber);
  if (rings.empty()) return;

  QString nombre = QStringLiteral("Municipio %1").arg(featureNumber);
  std::optional<QString> clave;
  if (properties) {
    if (const auto name = firstPresent(members(*properties, kNameMembers))) {
      nombre = jsonTextForm(*name);
    }
    if (const auto key = firstPresent(members(*properties, kKeyMembers))) {
      clave = jsonTextForm(*key);
    }
  }
  out.emplace_back(featureNumber, std::move(nombre), std::move(clave),
                   std::make_shared<const Municipio::Rings>(std::move(rings)));
}

MunicipioList readCollection(element root) {
  object top;
  if (root.get(top) != simdjson::SUCCESS) fail(QStringLiteral("el valor principal no es un objeto"));
  static constexpr std::array<std::string_view, 1> kTopMembers = {"features"};
  const auto [featuresValue] = members(top, kTopMembers);
  MunicipioList provisional;
  if (isNull(featuresValue)) return provisional;
  array features;
  if (featuresValue->get(features) != simdjson::SUCCESS) {
    fail(QStringLiteral("\"features\" no es una lista"));
  }
  provisional.reserve(features.size());
  std::int64_t featureNumber = 0;
  for (const element feature : features) readFeature(feature, ++featureNumber, provisional);
  return provisional;
}

MunicipioList sortedAndRenumbered(MunicipioList provisional) {
  std::sort(provisional.begin(), provisional.end(), [](const Municipio& a, const Municipio& b) {
    return textrules::lessByCodeUnits(a.nombre(), b.nombre());
  });
  MunicipioList result;
  result.reserve(provisional.size());
  std::int64_t id = 0;
  for (const Municipio& m : provisional) result.push_back(m.withId(++id));
  return result;
}

// Bytes readable from the start of `bytes`: its text and the room allocated after it. Taken by
// value: the copy shares the bytes, and only a non-const array tells its free space.
size_t readableBytes(QByteArray bytes) {
  return static_cast<size_t>(bytes.size() + bytes.data_ptr().freeSpaceAtEnd());
}

// Sizes the parser's buffers for `bytes` of text before it is read and asks for huge pages for
// them: on a large text, faulting in the fresh buffers' small pages took as long as parsing. The
// sizes given are lower bounds of what the reader allocates. A failure is left to the parse to
// report.
void prepareBuffers(simdjson::dom::parser& json, size_t bytes) {
  bytes = std::max(bytes, simdjson::dom::MINIMAL_DOCUMENT_CAPACITY);
  if (bytes > json.max_capacity()) return;
  if (json.capacity() < bytes) {
    if (json.allocate(bytes, json.max_depth()) != simdjson::SUCCESS) return;
    hugepages::advise(json.implementation->structural_indexes.get(), bytes * sizeof(uint32_t));
  }
  if (json.doc.capacity() < bytes) {
    if (json.doc.allocate(bytes) != simdjson::SUCCESS) return;
    hugepages::advise(json.doc.tape.get(), bytes * sizeof(uint64_t));
    hugepages::advise(json.doc.string_buf.get(), bytes);
  }
}

}  // namespace

struct GeoJsonParser::Buffers {
  simdjson::dom::parser json;
};

GeoJsonParser::GeoJsonParser() : buffers_(std::make_unique<Buffers>()) {}

GeoJsonParser::~GeoJsonParser() = default;

GeoJsonLoad GeoJsonParser::parse(std::string_view utf8, std::size_t capacity) {
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  if (utf8.starts_with(kBom)) {
    utf8.remove_prefix(kBom.size());
    capacity = capacity > kBom.size() ? capacity - kBom.size() : 0;
  }
  try {
    // Without room for the look-ahead, the text is copied into a buffer of the parser's own.
    const bool inPlace = capacity >= utf8.size() + simdjson::SIMDJSON_PADDING;
    prepareBuffers(buffers_->json, utf8.size());
    element root;
    if (const auto error = buffers_->json.parse(utf8.data(), utf8.size(), !inPlace).get(root)) {
      fail(QStringLiteral("JSON no válido: %1").arg(QLatin1String(simdjson::error_message(error))));
    }
    return {sortedAndRenumbered(readCollection(root)), std::nullopt};
  } catch (const GeoJsonError& error) {
    return {{}, error};
  } catch (const std::bad_alloc&) {
    return {{}, GeoJsonError(QStringLiteral("memoria insuficiente"))};
  }
}

GeoJsonLoad parseMunicipiosGeoJson(std::string_view utf8) { return GeoJsonParser().parse(utf8); }

QString geoJsonDiagnostic(const GeoJsonError& error) {
  return QStringLiteral("ERROR cargando GeoJSON \"%1\": ").arg(QLatin1String(kBoundaryAssetPath)) +
         error.description() + u'\n' + error.stackTrace();
}

QFuture<MunicipioList> loadMunicipiosFromGeoJson() {
  // Read and parsed on workers; the diagnostic is written on the UI thread, like every log line.
  const auto failed = [](const GeoJsonError& error) {
    debuglog::write(geoJsonDiagnostic(error));
    return MunicipioList{};
  };
  return AssetStore::readText(QLatin1String(kBoundaryAssetPath))
      .then(QtFuture::Launch::Async,
            [](const AssetText& text) {
              if (!text.ok()) return GeoJsonLoad{{}, GeoJsonError(text.error)};
              return GeoJsonParser().parse(
                  std::string_view(text.utf8.constData(), static_cast<size_t>(text.utf8.size())),
                  readableBytes(text.utf8));
            })
      .then(qApp,
            [failed](GeoJsonLoad load) {
              if (load.error) return failed(*load.error);
              return std::move(load.municipios);
            })
      .onFailed(qApp, [failed](const std::exception& e) {
        return failed(GeoJsonError(QString::fromLocal8Bit(e.what())));
      })
      .onFailed(qApp, [failed] {
        return failed(GeoJsonError(QStringLiteral("la lectura terminó con una excepción")));
      });
}
