#pragma once

#include <QByteArrayView>
#include <QFuture>
#include <QString>

#include <simdjson.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

class Municipio;

// One element of the information file: a cheap handle that keeps the parsed document alive.
// A default-constructed record is the empty record: it has no members.
class InfoRecord {
 public:
  InfoRecord() = default;
  InfoRecord(std::shared_ptr<const simdjson::dom::document> document,
             simdjson::dom::element value);

  bool isEmpty() const { return !value_.has_value(); }
  bool isObject() const;
  const std::optional<simdjson::dom::element>& value() const { return value_; }
  // The member's value, null included; absent when missing or when the record is not an object.
  std::optional<simdjson::dom::element> member(std::string_view name) const;

 private:
  std::shared_ptr<const simdjson::dom::document> document_;
  std::optional<simdjson::dom::element> value_;
};

using InfoRecords = std::vector<InfoRecord>;

// Why the information file could not be loaded.
class InfoLoadError : public std::runtime_error {
 public:
  explicit InfoLoadError(const QString& message);
  QString message() const { return QString::fromUtf8(what()); }
};

inline constexpr char kInfoMunicipiosPath[] = "assets/data/municipios_info.json";

// The records of a JSON array, in file order; any element is accepted. Throws InfoLoadError when
// the text is not JSON or its top-level value is not an array.
InfoRecords parseInfoRecords(QByteArrayView json);

// Reads and parses the information file off the UI thread.
// The future fails with InfoLoadError (missing file, invalid UTF-8, invalid JSON, not an array).
QFuture<InfoRecords> cargarInfoMunicipios();

// First record whose "nombre" text form equals the municipality's name after lower-casing both;
// the empty record when none does.
InfoRecord buscarInfoMunicipio(const InfoRecords& records, const Municipio& municipio);

// The value of a member of a JSON object, the last one when the name repeats, as readers that
// build maps keep it.
std::optional<simdjson::dom::element> memberOf(simdjson::dom::object object,
                                               std::string_view name);
