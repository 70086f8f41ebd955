#include "data/JsonText.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace {

void append(QString& out, simdjson::dom::element value);

void appendUtf8(QString& out, std::string_view text) {
  out.append(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void append(QString& out, simdjson::dom::element value) {
  using simdjson::dom::element_type;
  switch (value.type()) {
    case element_type::STRING:
      appendUtf8(out, value.get_string().value_unsafe());
      return;
    case element_type::INT64:
      out.append(QString::number(value.get_int64().value_unsafe()));
      return;
    case element_type::UINT64:
      out.append(QString::number(value.get_uint64().value_unsafe()));
      return;
    case element_type::DOUBLE:
      out.append(doubleTextForm(value.get_double().value_unsafe()));
      return;
    case element_type::BOOL:
      out.append(value.get_bool().value_unsafe() ? u"true" : u"false");
      return;
    case element_type::NULL_VALUE:
      out.append(u"null");
      return;
    case element_type::ARRAY: {
      out.append(u'[');
      bool first = true;
      simdjson::dom::array array;
      if (value.get(array)) return;
      for (simdjson::dom::element item : array) {
        if (!first) out.append(u", ");
        first = false;
        append(out, item);
      }
      out.append(u']');
      return;
    }
    case element_type::OBJECT: {
      out.append(u'{');
      bool first = true;
      simdjson::dom::object object;
      if (value.get(object)) return;
      for (simdjson::dom::key_value_pair member : object) {
        if (!first) out.append(u", ");
        first = false;
        appendUtf8(out, member.key);
        out.append(u": ");
        append(out, member.value);
      }
      out.append(u'}');
      return;
    }
  }
}

}  // namespace

QString doubleTextForm(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
  QString out;
  // to_chars writes exponents as "e+21" and "e-07"; the shortest text has no plus and no zeros.
  const size_t e = text.find('e');
  if (e == std::string_view::npos) {
    out = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
  } else {
    std::string_view exponent = text.substr(e + 1);
    const bool negative = exponent.front() == '-';
    exponent.remove_prefix(exponent.front() == '+' || negative ? 1 : 0);
    while (exponent.size() > 1 && exponent.front() == '0') exponent.remove_prefix(1);
    out = QString::fromLatin1(text.data(), static_cast<qsizetype>(e + 1));
    if (negative) out.append(u'-');
    out.append(QString::fromLatin1(exponent.data(), static_cast<qsizetype>(exponent.size())));
  }
  if (text.find_first_of(".eEni") == std::string_view::npos) out.append(u".0");
  return out;
}

QString jsonTextForm(simdjson::dom::element value) {
  QString out;
  append(out, value);
  return out;
}
