// Display lines and event lines from any JSON value, at every depth of the document.
#include "FuzzCheck.h"

#include "data/InfoValues.h"
#include "data/TextRules.h"

#include <simdjson.h>

#include <cstddef>
#include <cstdint>

namespace {

void check(simdjson::dom::element value) {
  for (const QString& line : asList(value)) FUZZ_CHECK(!line.isEmpty());
  const QString line = formatSuceso(value);
  if (value.is_object()) FUZZ_CHECK(!line.isEmpty());
  if (value.is_string()) FUZZ_CHECK(line == textrules::trim(line));
  simdjson::dom::array array;
  simdjson::dom::object object;
  if (value.get(array) == simdjson::SUCCESS) {
    for (simdjson::dom::element item : array) check(item);
  } else if (value.get(object) == simdjson::SUCCESS) {
    for (simdjson::dom::key_value_pair member : object) check(member.value);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FUZZ_CHECK(asList(std::nullopt).isEmpty());
  simdjson::dom::parser parser;
  simdjson::dom::element root;
  if (parser.parse(reinterpret_cast<const char*>(data), size).get(root)) return 0;
  check(root);
  return 0;
}
