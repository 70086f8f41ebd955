#include "InfoJson.h"

#include "data/InfoValues.h"
#include "data/JsonText.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>

#include <string_view>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

QStringList linesOf(std::string_view json) { return asList(infoRecordOf(json).value()); }

QString sucesoOf(std::string_view json) { return formatSuceso(*infoRecordOf(json).value()); }

struct SplitCase {
  QString text;
  QStringList pieces;
};

TEST(InfoSeparators, SplitsAtLineBreaksAndRunsOfDashesBulletsAndSemicolons) {
  const std::vector<SplitCase> cases = {
      {u"a\nb"_s, {u"a"_s, u"b"_s}},
      {u"a\r\nb"_s, {u"a"_s, u"b"_s}},
      {u"a\rb"_s, {u"a\rb"_s}},
      {u"a\r\r\nb"_s, {u"a\r"_s, u"b"_s}},
      {u"a\n\nb"_s, {u"a"_s, u""_s, u"b"_s}},
      {u"a;-\u2013\u2014\u2022b"_s, {u"a"_s, u"b"_s}},
      {u"a;\nb"_s, {u"a"_s, u""_s, u"b"_s}},
      {u"-a-"_s, {u""_s, u"a"_s, u""_s}},
      {u"17-18"_s, {u"17"_s, u"18"_s}},
      {u"a, b. c\td"_s, {u"a, b. c\td"_s}},
      // Other dashes and bullets are not separators.
      {u"a\u2010b\u2212c\u2023d\u00b7e"_s, {u"a\u2010b\u2212c\u2023d\u00b7e"_s}},
      // A lone surrogate is just a code unit.
      {u"\xd800;x"_s, {u"\xd800"_s, u"x"_s}},
      {u""_s, {u""_s}},
      {u";"_s, {u""_s, u""_s}},
  };
  for (const SplitCase& c : cases) {
    EXPECT_EQ(splitAtSeparators(c.text), c.pieces) << c.text.toStdString();
  }
}

// Every string over a small alphabet up to length 4 splits as the ECMAScript pattern does; for
// text without surrogates PCRE2 gives the same matches, so it serves as the reference here.
TEST(InfoSeparators, AgreesWithTheRegularExpressionOnEveryShortString) {
  const QRegularExpression pattern(u"(\\r?\\n)|[\u2022\\x{2022}\\-\u2013\u2014;]+"_s);
  ASSERT_TRUE(pattern.isValid());
  const QString alphabet = u"a \r\n-;\u2022\u2013\u2014\u2010"_s;
  std::vector<QString> texts = {QString()};
  for (std::size_t begin = 0, length = 0; length < 4; ++length) {
    const std::size_t end = texts.size();
    for (std::size_t i = begin; i < end; ++i) {
      for (QChar c : alphabet) texts.push_back(texts[i] + c);
    }
    begin = end;
  }
  for (const QString& text : texts) {
    ASSERT_EQ(splitAtSeparators(text), text.split(pattern)) << text.toStdString();
  }
}

struct LinesCase {
  std::string_view json;
  QStringList lines;
};

TEST(InfoLines, ValuesBecomeDisplayLines) {
  const std::vector<LinesCase> cases = {
      {R"("Cálido; seco")", {u"Cálido"_s, u"seco"_s}},
      {R"("Cálido seco")", {u"Cálido seco"_s}},
      {R"("- Feria anual")", {u"- Feria anual"_s}},
      {R"("- Feria\n- Carnaval")", {u"Feria"_s, u"Carnaval"_s}},
      {R"("Museo\r\nCatedral")", {u"Museo"_s, u"Catedral"_s}},
      {R"("Museo\rCatedral")", {u"Museo\rCatedral"_s}},
      {R"("Siglos 17-18")", {u"Siglos 17"_s, u"18"_s}},
      {R"("  \t\u3000\ufeff ")", {}},
      {R"("; - ;")", {u"; - ;"_s}},
      {R"("  ; uno ;  ")", {u"; uno ;"_s}},
      {R"("\ufeffuno\u2022dos\u2028")", {u"uno"_s, u"dos"_s}},
      // U+180E is not white space here, so it stays as a line of its own.
      {R"("uno;\u180e")", {u"uno"_s, u"\u180e"_s}},
      {R"("")", {}},
      {"true", {u"true"_s}},
      {"false", {u"false"_s}},
      {"12.0", {u"12.0"_s}},
      {"-3", {u"-3"_s}},
      {"null", {u"null"_s}},
      {"[]", {}},
      // Texts inside an array are trimmed but never split.
      {R"(["  a; b  ", "", "   ", "c"])", {u"a; b"_s, u"c"_s}},
      {R"([[1, "x"], {}, null, 7, 1.5])", {u"[1, x]"_s, u"{}"_s, u"null"_s, u"7"_s, u"1.5"_s}},
      {R"({"anio": 900, "evento": "Y"})", {u"900 \u2014 Y"_s}},
      {R"({})", {u"{}"_s}},
      {R"([{"anio": 999, "evento": "Inicio"}, {"año": "821"}, {"descripción": "Fundación"},
          "  Texto  ", "", null, 7])",
       {u"999 \u2014 Inicio"_s, u"821"_s, u"Fundación"_s, u"Texto"_s, u"null"_s, u"7"_s}},
  };
  for (const LinesCase& c : cases) {
    EXPECT_EQ(linesOf(c.json), c.lines) << c.json;
  }
  EXPECT_TRUE(asList(std::nullopt).isEmpty());
}

struct SucesoCase {
  std::string_view json;
  QString line;
};

TEST(InfoLines, OneLineFromAValue) {
  const std::vector<SucesoCase> cases = {
      {R"({"anio": "", "año": "900", "evento": "X"})", u"X"_s},
      {R"({"anio": null, "año": "900", "evento": "X"})", u"900 \u2014 X"_s},
      {R"({"año": 1749, "descripcion": " Fundación "})", u"1749 \u2014 Fundación"_s},
      {R"({"evento": null, "descripcion": null, "descripción": "Tercera"})", u"Tercera"_s},
      // An empty "evento" is present and not null, so "descripcion" is never consulted.
      {R"({"evento": "", "descripcion": "Segunda"})", u"{evento: , descripcion: Segunda}"_s},
      {R"({"lugar": "Puerto"})", u"{lugar: Puerto}"_s},
      {R"({"anio": "  ", "evento": "\n"})", u"{anio:   , evento: \n}"_s},
      {R"({})", u"{}"_s},
      {R"({"anio": 1.0, "evento": true})", u"1.0 \u2014 true"_s},
      {R"({"anio": [1, 2], "evento": {"a": null}})", u"[1, 2] \u2014 {a: null}"_s},
      {R"("  texto  ")", u"texto"_s},
      {R"(" 1 ")", u"1"_s},
      {"[ ]", u"[]"_s},
      {"null", u"null"_s},
      {"5e0", u"5.0"_s},
  };
  for (const SucesoCase& c : cases) {
    EXPECT_EQ(sucesoOf(c.json), c.line) << c.json;
  }
}

TEST(InfoMembers, FirstPresentNonNullMemberWins) {
  const InfoRecord record = infoRecordOf(
      R"({"economia": null, "economía": "Pesca", "clima": "", "cultura": [], "turismo": "Playa"})");
  const std::string_view economia[] = {"economia", "economía"};
  const std::string_view clima[] = {"clima", "economía"};
  const std::string_view ausentes[] = {"fiestas", "economia"};
  const std::string_view none[] = {"sucesos"};

  ASSERT_TRUE(firstNonNull(record, economia).has_value());
  EXPECT_EQ(jsonTextForm(*firstNonNull(record, economia)), u"Pesca"_s);
  EXPECT_EQ(jsonTextForm(*firstNonNull(record, clima)), u""_s);
  EXPECT_FALSE(firstNonNull(record, ausentes).has_value());
  EXPECT_FALSE(firstNonNull(record, none).has_value());
  EXPECT_FALSE(firstNonNull(record, {}).has_value());
  EXPECT_FALSE(firstNonNull(InfoRecord(), economia).has_value());
  EXPECT_FALSE(firstNonNull(infoRecordOf(R"(["economia"])"), economia).has_value());
}

TEST(InfoMembers, ARepeatedMemberNameTakesItsLastValue) {
  const InfoRecord record = infoRecordOf(R"({"clima": "Seco", "clima": "Húmedo"})");
  const std::string_view clima[] = {"clima"};
  EXPECT_EQ(jsonTextForm(*firstNonNull(record, clima)), u"Húmedo"_s);
}

TEST(InfoMembers, NamesMatchAfterJsonEscapesAndOnlyExactly) {
  const InfoRecord record = infoRecordOf(R"({"econom\u00eda": "Pesca", "Clima": "Seco"})");
  const std::string_view economia[] = {"economía"};
  const std::string_view clima[] = {"clima"};
  EXPECT_EQ(jsonTextForm(*firstNonNull(record, economia)), u"Pesca"_s);
  EXPECT_FALSE(firstNonNull(record, clima).has_value());
}

}  // namespace
