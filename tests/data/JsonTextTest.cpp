#include "data/JsonText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(JsonTextForm, EveryKindOfValue) {
  struct Case { std::string json; QString text; };
  const std::vector<Case> cases = {
      {R"("  Güémez \"x\" ")", QStringLiteral("  Güémez \"x\" ")},
      {R"("")", QString()},
      {"281", "281"},
      {"-5", "-5"},
      {"-0", "0"},
      {"18446744073709551615", "18446744073709551615"},
      {"-9223372036854775808", "-9223372036854775808"},
      {"5.0", "5.0"},
      {"1E2", "100.0"},
      {"-0.0", "-0.0"},
      {"0.1", "0.1"},
      {"123456789.0", "123456789.0"},
      {"1e-7", "1e-7"},
      {"1e21", "1e21"},
      {"1.5e300", "1.5e300"},
      {"2.5E-300", "2.5e-300"},
      {"true", "true"},
      {"false", "false"},
      {"null", "null"},
      {"[]", "[]"},
      {"{}", "{}"},
      {R"(["a", 1, [2.5, null], {"k": "v"}])", "[a, 1, [2.5, null], {k: v}]"},
      {R"({"z": 1, "a": {"b": [true]}, "": ""})", "{z: 1, a: {b: [true]}, : }"},
  };
  for (const Case& c : cases) {
    simdjson::dom::parser parser;
    simdjson::dom::element value;
    ASSERT_EQ(parser.parse(c.json).get(value), simdjson::SUCCESS) << c.json;
    EXPECT_EQ(jsonTextForm(value), c.text) << c.json;
  }
}

}  // namespace
