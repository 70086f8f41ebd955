#include "data/InfoValues.h"

#include "data/JsonText.h"
#include "data/TextRules.h"

namespace {

constexpr std::string_view kAnio[] = {"anio", "año"};
constexpr std::string_view kEvento[] = {"evento", "descripcion", "descripción"};

std::optional<simdjson::dom::element> firstNonNullIn(simdjson::dom::object object,
                                                     std::span<const std::string_view> names) {
  for (std::string_view name : names) {
    const auto value = memberOf(object, name);
    if (value && !value->is_null()) return value;
  }
  return std::nullopt;
}

QString trimmedTextForm(const std::optional<simdjson::dom::element>& value) {
  return value ? textrules::trim(jsonTextForm(*value)) : QString();
}

bool isSeparatorRunUnit(char16_t unit) {
  return unit == u'\u2022' || unit == u'-' || unit == u'\u2013' || unit == u'\u2014' || unit == u';';
}

}  // namespace

std::optional<simdjson::dom::element> firstNonNull(const InfoRecord& record,
                                                   std::span<const std::string_view> names) {
  if (!record.isObject()) return std::nullopt;
  return firstNonNullIn(record.value()->get_object().value_unsafe(), names);
}

QString formatSuceso(simdjson::dom::element value) {
  simdjson::dom::object object;
  if (value.get(object)) {
    return value.is_string() ? textrules::trim(jsonTextForm(value)) : jsonTextForm(value);
  }
  const QString anio = trimmedTextForm(firstNonNullIn(object, kAnio));
  const QString evento = trimmedTextForm(firstNonNullIn(object, kEvento));
  if (!anio.isEmpty() && !evento.isEmpty()) return anio + QStringLiteral(" \u2014 ") + evento;
  if (!evento.isEmpty()) return evento;
  if (!anio.isEmpty()) return anio;
  return jsonTextForm(value);
}

QStringList splitAtSeparators(QStringView text) {
  QStringList pieces;
  qsizetype start = 0;
  qsizetype i = 0;
  const qsizetype size = text.size();
  while (i < size) {
    const char16_t unit = text[i].unicode();
    qsizetype end = i;  // the separator occupies [i, end)
    if (unit == u'\n') {
      end = i + 1;
    } else if (unit == u'\r' && i + 1 < size && text[i + 1] == u'\n') {
      end = i + 2;
    } else {
      while (end < size && isSeparatorRunUnit(text[end].unicode())) ++end;
    }
    if (end == i) {
      ++i;
      continue;
    }
    pieces.append(text.sliced(start, i - start).toString());
    start = i = end;
  }
  pieces.append(text.sliced(start).toString());
  return pieces;
}

QStringList asList(const std::optional<simdjson::dom::element>& value) {
  if (!value) return {};
  QStringList lines;
  switch (value->type()) {
    case simdjson::dom::element_type::ARRAY: {
      const simdjson::dom::array items = value->get_array().value_unsafe();
      for (simdjson::dom::element item : items) {
        QString line = formatSuceso(item);
        if (!line.isEmpty()) lines.append(std::move(line));
      }
      return lines;
    }
    case simdjson::dom::element_type::OBJECT: {
      QString line = formatSuceso(*value);
      if (!line.isEmpty()) lines.append(std::move(line));
      return lines;
    }
    case simdjson::dom::element_type::STRING:
      break;
    default:
      return {jsonTextForm(*value)};
  }
  const QString text = textrules::trim(jsonTextForm(*value));
  if (text.isEmpty()) return {};
  for (const QString& piece : splitAtSeparators(text)) {
    QString line = textrules::trim(piece);
    if (!line.isEmpty()) lines.append(std::move(line));
  }
  if (lines.size() > 1) return lines;
  return {text};
}
