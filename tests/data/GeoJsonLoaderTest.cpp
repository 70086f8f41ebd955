#include "data/GeoJsonLoader.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

// Closed 4-vertex ring, 5-vertex ring, and a 3-vertex ring that is always dropped.
const std::string kRing4 = "[[-98,22],[-98,24],[-96,24],[-98,22]]";
const std::string kRing5 = "[[-98,22],[-98,24],[-96,24],[-96,22],[-98,22]]";
const std::string kRing3 = "[[-98,22],[-98,24],[-96,24]]";

std::string polygon(const std::string& properties, const std::string& rings) {
  return R"({"type":"Feature","properties":)" + properties +
         R"(,"geometry":{"type":"Polygon","coordinates":[)" + rings + "]}}";
}

std::string collection(const std::vector<std::string>& features) {
  std::string out = R"({"type":"FeatureCollection","features":[)";
  for (std::size_t i = 0; i < features.size(); ++i) out += (i ? "," : "") + features[i];
  return out + "]}";
}

struct Record {
  QString nombre;
  std::optional<QString> clave;
  std::vector<std::size_t> ringSizes;
};

struct Case {
  const char* what;
  std::string json;
  std::vector<Record> expected;  // in list order; ids are their positions from 1
};

GeoJsonLoad parse(const std::string& json) { return parseMunicipiosGeoJson(json); }

void expectRecords(const GeoJsonLoad& load, const std::vector<Record>& expected) {
  ASSERT_FALSE(load.error) << load.error->description().toStdString();
  ASSERT_EQ(load.municipios.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const Municipio& m = load.municipios[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(m.id(), static_cast<std::int64_t>(i + 1));
    EXPECT_EQ(m.nombre(), expected[i].nombre);
    EXPECT_EQ(m.clave(), expected[i].clave);
    std::vector<std::size_t> sizes;
    for (const Ring& ring : m.rings()) sizes.push_back(ring.size());
    EXPECT_EQ(sizes, expected[i].ringSizes);
  }
}

TEST(GeoJsonLoader, BuildsSortedRenumberedRecords) {
  const std::vector<Case> cases = {
      {"mixed features",
       collection({polygon(R"({"NOMGEO":"Beta"})", kRing4),
                   R"({"properties":{"NOMGEO":"Point"},"geometry":{"type":"Point","coordinates":[-98,22]}})",
                   polygon(R"({"NOMGEO":"Short"})", kRing3),
                   R"({"properties":{"NOMGEO":"Alfa"},"geometry":{"type":"MultiPolygon","coordinates":[[)" +
                       kRing4 + "],[" + kRing5 + "]]}}"}),
       {{"Alfa", std::nullopt, {4, 5}}, {"Beta", std::nullopt, {4}}}},
      {"fallback name counts passed-over features",
       collection({R"({"geometry":{"type":"Point"}})", R"({"geometry":null})", polygon("{}", kRing4)}),
       {{"Municipio 3", std::nullopt, {4}}}},
      {"absent properties", collection({R"({"geometry":{"type":"Polygon","coordinates":[)" + kRing4 + "]}}"}),
       {{"Municipio 1", std::nullopt, {4}}}},
      {"null properties", collection({polygon("null", kRing4)}), {{"Municipio 1", std::nullopt, {4}}}},
      {"absent geometry", collection({R"({"properties":{"NOMGEO":"A"}})"}), {}},
      {"empty name is present and sorts first",
       collection({polygon(R"({"NOMGEO":"B"})", kRing4), polygon(R"({"NOMGEO":""})", kRing4)}),
       {{"", std::nullopt, {4}}, {"B", std::nullopt, {4}}}},
      {"numbers and empty key",
       collection({polygon(R"({"NOMGEO":123,"CVEGEO":281})", kRing4),
                   polygon(R"({"NOMGEO":"x","clave":""})", kRing4)}),
       {{"123", "281", {4}}, {"x", "", {4}}}},
      {"null name falls through to the next alias",
       collection({polygon(R"({"NOMGEO":null,"name":"X","CVEGEO":null,"CVE_MUN":"7"})", kRing4)}),
       {{"X", "7", {4}}}},
      {"aliases by priority, not file order",
       collection({polygon(R"({"municipio":"M","NOM_MUN":"N","CVE_MUN":"c","clave":"b"})", kRing4)}),
       {{"N", "b", {4}}}},
      {"text form of structured names",
       collection({polygon(R"({"NOMGEO":["a",1,5.0,-0.0,true,null,{"k":"v","n":[]}]})", kRing4)}),
       {{"[a, 1, 5.0, -0.0, true, null, {k: v, n: []}]", std::nullopt, {4}}}},
      {"strings are kept untrimmed", collection({polygon(R"({"NOMGEO":" A\u00e9 "})", kRing4)}),
       {{QString::fromUtf8(" A\xC3\xA9 "), std::nullopt, {4}}}},
      {"holes are dropped", collection({polygon("{}", kRing5 + "," + kRing4 + "," + kRing4)}),
       {{"Municipio 1", std::nullopt, {5}}}},
      {"further polygon rings are never read", collection({polygon("{}", kRing4 + ",7,\"x\"")}),
       {{"Municipio 1", std::nullopt, {4}}}},
      {"multipolygon members that are not polygons are passed over",
       collection({R"({"geometry":{"type":"MultiPolygon","coordinates":[[],7,[)" + kRing5 + "]]}}"}),
       {{"Municipio 1", std::nullopt, {5}}}},
      {"open 4-vertex ring is kept",
       collection({polygon("{}", "[[-98,22],[-98,24],[-96,24],[-96,22]]")}),
       {{"Municipio 1", std::nullopt, {4}}}},
      {"feature whose rings are all short is passed over",
       collection({R"({"geometry":{"type":"MultiPolygon","coordinates":[[)" + kRing3 + "],[" + kRing3 + "]]}}"}),
       {}},
      {"altitude is ignored", collection({polygon("{}", "[[-98,22,5],[-98,24,1e3],[-96,24,\"x\"],[-98,22]]")}),
       {{"Municipio 1", std::nullopt, {4}}}},
      {"other geometry types are passed over",
       collection({R"({"geometry":{"type":"polygon","coordinates":[)" + kRing4 + "]}}",
                   R"({"geometry":{"type":"GeometryCollection","coordinates":[)" + kRing4 + "]}}",
                   R"({"geometry":{"type":5,"coordinates":[)" + kRing4 + "]}}",
                   R"({"geometry":{"type":["Polygon"],"coordinates":[)" + kRing4 + "]}}",
                   R"({"geometry":{"coordinates":[)" + kRing4 + "]}}"}),
       {}},
      {"coordinates of the wrong shape give no rings",
       collection({R"({"geometry":{"type":"Polygon","coordinates":"x"}})",
                   R"({"geometry":{"type":"Polygon","coordinates":[]}})",
                   R"({"geometry":{"type":"Polygon"}})",
                   R"({"geometry":{"type":"MultiPolygon","coordinates":{"a":1}}})"}),
       {}},
      {"no features", R"({"type":"FeatureCollection"})", {}},
      {"null features", R"({"features":null})", {}},
      {"empty features", R"({"features":[]})", {}},
      {"sorting by UTF-16 code units",
       collection({polygon(R"({"NOMGEO":"alfa"})", kRing4), polygon(R"({"NOMGEO":"Área"})", kRing4),
                   polygon(R"({"NOMGEO":"Góndola"})", kRing4), polygon(R"({"NOMGEO":"Zeta"})", kRing4),
                   polygon(R"({"NOMGEO":"Gusano"})", kRing4), polygon(R"({"NOMGEO":"Zona"})", kRing4),
                   polygon(R"({"NOMGEO":"Gus"})", kRing4), polygon(R"({"NOMGEO":"\ud83d\ude00"})", kRing4),
                   polygon(R"({"NOMGEO":"\uffff"})", kRing4)}),
       {{"Gus", std::nullopt, {4}},
        {"Gusano", std::nullopt, {4}},
        {"Góndola", std::nullopt, {4}},
        {"Zeta", std::nullopt, {4}},
        {"Zona", std::nullopt, {4}},
        {"alfa", std::nullopt, {4}},
        {"Área", std::nullopt, {4}},
        {QString::fromUtf8("\xF0\x9F\x98\x80"), std::nullopt, {4}},  // surrogates sort below U+FFFF
        {QString(QChar(0xFFFF)), std::nullopt, {4}}}},
      {"repeated member keeps its last value",
       collection({polygon(R"({"NOMGEO":"first","NOMGEO":"last"})", kRing4)}),
       {{"last", std::nullopt, {4}}}},
      {"byte order mark is skipped", "\xEF\xBB\xBF" + collection({polygon("{}", kRing4)}),
       {{"Municipio 1", std::nullopt, {4}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expectRecords(parse(c.json), c.expected);
  }
}

TEST(GeoJsonLoader, EqualNamesBothBecomeRecordsInSomeOrder) {
  const GeoJsonLoad load = parse(
      collection({polygon(R"({"NOMGEO":"A"})", kRing4), polygon(R"({"NOMGEO":"A"})", kRing5)}));
  ASSERT_EQ(load.municipios.size(), 2u);
  std::vector<std::size_t> sizes;
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(load.municipios[i].id(), static_cast<std::int64_t>(i + 1));
    EXPECT_EQ(load.municipios[i].nombre(), "A");
    sizes.push_back(load.municipios[i].rings()[0].size());
  }
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, (std::vector<std::size_t>{4, 5}));
}

TEST(GeoJsonLoader, VerticesAreLatitudeThenLongitudeAsDoubles) {
  const GeoJsonLoad load = parse(collection(
      {polygon("{}", "[[-98.5,22.25,100],[-98,24],[18446744073709551615,-9223372036854775808],[-98.5,22.25]]")}));
  ASSERT_EQ(load.municipios.size(), 1u);
  const Ring& ring = load.municipios[0].rings()[0];
  EXPECT_EQ(ring[0], (GeoPoint{22.25, -98.5}));
  EXPECT_EQ(ring[1], (GeoPoint{24.0, -98.0}));
  EXPECT_EQ(ring[2], (GeoPoint{-9223372036854775808.0, 18446744073709551615.0}));
}

TEST(GeoJsonLoader, RenumberedRecordsShareOneRingStorage) {
  const GeoJsonLoad load = parse(collection({polygon("{}", kRing4)}));
  ASSERT_EQ(load.municipios.size(), 1u);
  const Municipio& m = load.municipios[0];
  EXPECT_EQ(m.withId(9).sharedRings().get(), m.sharedRings().get());
}

TEST(GeoJsonLoader, ErrorsEndTheWholeLoad) {
  const std::string good = polygon(R"({"NOMGEO":"A"})", kRing4);
  const auto feature = [](const std::string& geometry) {
    return R"({"properties":{},"geometry":)" + geometry + "}";
  };
  struct ErrorCase { const char* what; std::string json; };
  const std::vector<ErrorCase> cases = {
      {"longitude as a string", collection({good, polygon("{}", R"([["-98.1",22],[-98,24],[-96,24],[-98,22]])")})},
      {"position of one number", collection({good, polygon("{}", "[[-98],[-98,24],[-96,24],[-98,22]]")})},
      {"bare number as position", collection({good, polygon("{}", "[-98,[-98,24],[-96,24],[-98,22]]")})},
      {"null latitude", collection({good, polygon("{}", "[[-98,null],[-98,24],[-96,24],[-98,22]]")})},
      {"bad position in a short ring", collection({good, polygon("{}", "[[-98,22],[-98,true]]")})},
      {"bad position in a hole-free multipolygon",
       collection({good, feature(R"({"type":"MultiPolygon","coordinates":[[[[1,2],[3,"4"]]]]})")})},
      {"polygon outer ring not an array", collection({good, feature(R"({"type":"Polygon","coordinates":[5]})")})},
      {"polygon outer ring null", collection({good, feature(R"({"type":"Polygon","coordinates":[null]})")})},
      {"multipolygon outer ring not an array",
       collection({good, feature(R"({"type":"MultiPolygon","coordinates":[[5]]})")})},
      {"top level array", "[" + good + "]"},
      {"top level string", R"("features")"},
      {"features an object", R"({"features":{}})"},
      {"features a string", R"({"features":"x"})"},
      {"feature null", collection({good, "null"})},
      {"feature an array", collection({good, "[]"})},
      {"properties an array", collection({good, R"({"properties":[],"geometry":{"type":"Point"}})"})},
      {"properties a string", collection({good, polygon(R"("A")", kRing4)})},
      {"geometry a string", collection({good, R"({"geometry":"Polygon"})"})},
      {"empty file", ""},
      {"blank file", " \n\t"},
      {"truncated file", collection({good}).substr(0, 60)},
      {"trailing garbage", collection({good}) + "x"},
      {"invalid UTF-8", collection({polygon("{\"NOMGEO\":\"\xC3\x28\"}", kRing4)})},
      {"lone surrogate escape", collection({polygon(R"({"NOMGEO":"\ud800"})", kRing4)})},
      {"nesting thousands of levels deep",
       R"({"features":[],"x":)" + std::string(5000, '[') + std::string(5000, ']') + "}"},
      {"number beyond double range", collection({polygon("{}", "[[-98,1e400],[-98,24],[-96,24],[-98,22]]")})},
      {"integer beyond 64 bits", collection({polygon(R"({"AREA":123456789012345678901234567890})", kRing4)})},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.what);
    const GeoJsonLoad load = parse(c.json);
    EXPECT_TRUE(load.municipios.empty());
    ASSERT_TRUE(load.error);
    EXPECT_FALSE(load.error->description().isEmpty());
    EXPECT_FALSE(load.error->stackTrace().isEmpty());
  }
}

// A parser keeps its buffers from one text to the next; nothing else may carry over, and text
// read where it lies (room after it for the look-ahead) reads as text copied first.
TEST(GeoJsonLoader, ParserUsedAgainGivesEveryTextItsOwnOutcome) {
  const std::string two = collection({polygon(R"({"NOMGEO":"Beta"})", kRing4),
                                      polygon(R"({"NOMGEO":"Alfa","CVEGEO":"1"})", kRing5)});
  const std::string one = collection({polygon(R"({"NOMGEO":"Gamma"})", kRing5)});
  const std::vector<Record> twoRecords = {{"Alfa", QStringLiteral("1"), {5}}, {"Beta", std::nullopt, {4}}};
  const std::vector<Record> oneRecord = {{"Gamma", std::nullopt, {5}}};
  struct Step { const char* what; std::string json; std::optional<std::vector<Record>> expected; };
  const std::vector<Step> steps = {
      {"two records", two, twoRecords},
      {"truncated", two.substr(0, two.size() - 3), std::nullopt},
      {"one record, shorter than the last text", one, oneRecord},
      {"trailing garbage", one + "]", std::nullopt},
      {"with a byte-order mark", "\xEF\xBB\xBF" + two, twoRecords},
      {"lone surrogate", collection({polygon(R"({"NOMGEO":"\ud800"})", kRing4)}), std::nullopt},
      {"one record again", one, oneRecord},
      {"longer than every text before", two + std::string(4096, ' '), twoRecords},
  };
  for (const bool inPlace : {false, true}) {
    GeoJsonParser parser;
    for (const Step& step : steps) {
      SCOPED_TRACE(std::string(step.what) + (inPlace ? ", in place" : ", copied"));
      std::string text = step.json;
      text.reserve(text.size() + 64);
      const GeoJsonLoad load = parser.parse(text, inPlace ? text.capacity() : text.size());
      if (step.expected) {
        expectRecords(load, *step.expected);
      } else {
        EXPECT_TRUE(load.error);
        EXPECT_TRUE(load.municipios.empty());
      }
    }
  }
}

TEST(GeoJsonLoader, DiagnosticHasFixedPrefixDescriptionLineFeedAndTrace) {
  const GeoJsonError error(QStringLiteral("algo falló"));
  const QString message = geoJsonDiagnostic(error);
  const QString head =
      QStringLiteral("ERROR cargando GeoJSON \"assets/geo/tamaulipas_municipios.geojson\": algo falló\n");
  ASSERT_TRUE(message.startsWith(head)) << message.toStdString();
  EXPECT_EQ(message.mid(head.size()), error.stackTrace());
  EXPECT_FALSE(error.stackTrace().isEmpty());
}

}  // namespace
