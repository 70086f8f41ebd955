#include "data/InfoRecords.h"

#include "data/JsonText.h"
#include "data/Municipio.h"
#include "data/TextRules.h"
#include "platform/AssetStore.h"

#include <utility>

InfoRecord::InfoRecord(std::shared_ptr<const simdjson::dom::document> document,
                       simdjson::dom::element value)
    : document_(std::move(document)), value_(value) {}

bool InfoRecord::isObject() const { return value_ && value_->is_object(); }

std::optional<simdjson::dom::element> InfoRecord::member(std::string_view name) const {
  if (!isObject()) return std::nullopt;
  return memberOf(value_->get_object().value_unsafe(), name);
}

std::optional<simdjson::dom::element> memberOf(simdjson::dom::object object,
                                               std::string_view name) {
  std::optional<simdjson::dom::element> found;
  for (simdjson::dom::key_value_pair entry : object) {
    if (entry.key == name) found = entry.value;
  }
  return found;
}

InfoLoadError::InfoLoadError(const QString& message)
    : std::runtime_error(message.toUtf8().toStdString()) {}

InfoRecords parseInfoRecords(QByteArrayView json) {
  auto document = std::make_shared<simdjson::dom::document>();
  simdjson::dom::parser parser;
  simdjson::dom::element root;
  // An empty view may carry no buffer at all; simdjson copies from the pointer it gets.
  const char* bytes = json.isNull() ? "" : json.data();
  if (const auto error =
          parser.parse_into_document(*document, bytes, static_cast<size_t>(json.size())).get(root)) {
    throw InfoLoadError(QStringLiteral("\"%1\" no es JSON válido: %2")
                            .arg(QLatin1StringView(kInfoMunicipiosPath),
                                 QString::fromUtf8(simdjson::error_message(error))));
  }
  simdjson::dom::array array;
  if (root.get(array)) {
    throw InfoLoadError(QStringLiteral("\"%1\" no contiene un arreglo JSON en su nivel superior")
                            .arg(QLatin1StringView(kInfoMunicipiosPath)));
  }
  std::shared_ptr<const simdjson::dom::document> shared = std::move(document);
  InfoRecords records;
  records.reserve(array.size());
  for (simdjson::dom::element element : array) records.emplace_back(shared, element);
  return records;
}

QFuture<InfoRecords> cargarInfoMunicipios() {
  // Parsed on a worker too, so the UI thread only receives the finished records.
  return AssetStore::readText(QString::fromLatin1(kInfoMunicipiosPath))
      .then(QtFuture::Launch::Async, [](const AssetText& text) {
        if (!text.ok()) throw InfoLoadError(text.error);
        return parseInfoRecords(text.utf8);
      });
}

InfoRecord buscarInfoMunicipio(const InfoRecords& records, const Municipio& municipio) {
  const QString target = textrules::lower(municipio.nombre());
  for (const InfoRecord& record : records) {
    // Only objects are records proper; anything else in the array never matches.
    if (!record.isObject()) continue;
    const auto nombre = record.member("nombre");
    const QString key = nombre ? textrules::lower(jsonTextForm(*nombre)) : QStringLiteral("null");
    if (key == target) return record;
  }
  return {};
}
