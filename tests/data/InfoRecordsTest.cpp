#include "InfoJson.h"

#include "data/FichaMunicipio.h"
#include "data/InfoRecords.h"
#include "data/JsonText.h"
#include "data/Municipio.h"
#include "platform/AssetStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFutureWatcher>
#include <QTemporaryDir>

#include <array>
#include <string_view>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

Municipio municipioNamed(const QString& nombre) { return Municipio(1, nombre, std::nullopt, {}); }

InfoRecords recordsOf(std::string_view json) {
  return parseInfoRecords(QByteArray(json.data(), static_cast<qsizetype>(json.size())));
}

// Index of the found record in the list, or -1 for the empty record.
int found(const InfoRecords& records, const QString& nombre) {
  const InfoRecord record = buscarInfoMunicipio(records, municipioNamed(nombre));
  if (record.isEmpty()) return -1;
  // Records in these tables differ in their text form.
  const QString text = jsonTextForm(*record.value());
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (jsonTextForm(*records[i].value()) == text) return static_cast<int>(i);
  }
  return -2;
}

struct LookupCase {
  QString nombre;
  int index;
};

TEST(InfoLookup, MatchesLowerCasedNameTextExactly) {
  const InfoRecords records = recordsOf(R"([
    {"nombre": "RÍO ALTO", "poblacion": 1},
    {"nombre": "Rio Alto"},
    {"nombre": " Río Alto"},
    {"nombre": "río alto", "poblacion": 2},
    {"poblacion": 3},
    {"nombre": 2020},
    {"nombre": true},
    {"nombre": ["a", 1]},
    {"nombre": "ǅemal"},
    {"nombre": "İstanbul"}
  ])");
  const std::vector<LookupCase> cases = {
      {u"Río Alto"_s, 0},
      {u"río alto"_s, 0},
      {u"Rio Alto"_s, 1},
      {u" Río Alto"_s, 2},
      {u"Río Alto "_s, -1},
      {u"Rı́o Alto"_s, -1},
      {u"NULL"_s, 4},
      {u"null"_s, 4},
      {u"2020"_s, 5},
      {u"TRUE"_s, 6},
      {u"[A, 1]"_s, 7},
      {u"ǆEMAL"_s, 8},
      {u"İSTANBUL"_s, 9},
      {u"istanbul"_s, -1},
      {u""_s, -1},
  };
  for (const LookupCase& c : cases) {
    EXPECT_EQ(found(records, c.nombre), c.index) << c.nombre.toStdString();
  }
}

TEST(InfoLookup, NullNameCountsAsAbsent) {
  EXPECT_EQ(found(recordsOf(R"([{"nombre": null}, {}])"), u"Null"_s), 0);
  EXPECT_EQ(found(recordsOf(R"([{"nombre": "null"}])"), u"NULL"_s), 0);
  EXPECT_EQ(found(recordsOf(R"([{"nombre": "Tula"}])"), u"null"_s), -1);
}

TEST(InfoLookup, ElementsThatAreNotObjectsNeverMatch) {
  const InfoRecords records = recordsOf(R"([null, "null", 1, ["Tula"], {"nombre": "Tula"}])");
  ASSERT_EQ(records.size(), 5u);
  EXPECT_EQ(found(records, u"null"_s), -1);
  EXPECT_EQ(found(records, u"1"_s), -1);
  EXPECT_EQ(found(records, u"[Tula]"_s), -1);
  EXPECT_EQ(found(records, u"Tula"_s), 4);
  EXPECT_TRUE(buscarInfoMunicipio({}, municipioNamed(u"Tula"_s)).isEmpty());
}

struct FichaCase {
  std::string_view json;
  std::array<QString, 4> texts;  // poblacion, superficie, descripcion, historia
};

const QString kSinDescripcion = u"Sin descripción disponible."_s;
const QString kHistoria = u"Este municipio cuenta con una historia rica en cultura y tradiciones."_s;

TEST(InfoFicha, TextsAreTextFormsOrDefaults) {
  const std::vector<FichaCase> cases = {
      {R"({"poblacion": 950, "superficie_km2": 12.5})", {u"950"_s, u"12.5"_s, kSinDescripcion, kHistoria}},
      {R"({"poblacion": 95.0, "superficie_km2": 3.0})", {u"95.0"_s, u"3.0"_s, kSinDescripcion, kHistoria}},
      {R"({"poblacion": "12,345", "superficie_km2": " 7 km "})",
       {u"12,345"_s, u" 7 km "_s, kSinDescripcion, kHistoria}},
      {R"({"poblacion": null, "superficie_km2": null, "descripcion": null, "historia": null})",
       {u"N/D"_s, u"N/D"_s, kSinDescripcion, kHistoria}},
      {R"({"descripcion": "", "historia": 5})", {u"N/D"_s, u"N/D"_s, u""_s, u"5"_s}},
      {R"({"descripcion": "  Texto\n", "historia": {"a": [true, null]}})",
       {u"N/D"_s, u"N/D"_s, u"  Texto\n"_s, u"{a: [true, null]}"_s}},
      {R"({"poblacion": -12, "superficie_km2": 1e3, "Poblacion": 1})",
       {u"-12"_s, u"1000.0"_s, kSinDescripcion, kHistoria}},
      {R"({"poblacion": 18446744073709551615, "superficie_km2": 0.1})",
       {u"18446744073709551615"_s, u"0.1"_s, kSinDescripcion, kHistoria}},
  };
  for (const FichaCase& c : cases) {
    const FichaMunicipio ficha = FichaMunicipio::fromRecord(infoRecordOf(c.json));
    EXPECT_EQ(ficha.poblacion, c.texts[0]) << c.json;
    EXPECT_EQ(ficha.superficie, c.texts[1]) << c.json;
    EXPECT_EQ(ficha.descripcion, c.texts[2]) << c.json;
    EXPECT_EQ(ficha.historia, c.texts[3]) << c.json;
    for (const QStringList& lines : ficha.secciones) EXPECT_TRUE(lines.isEmpty()) << c.json;
  }
}

TEST(InfoFicha, EmptyAndNonObjectRecordsGiveEveryDefault) {
  for (const InfoRecord& record : {InfoRecord(), infoRecordOf("[1]"), infoRecordOf("\"x\"")}) {
    const FichaMunicipio ficha = FichaMunicipio::fromRecord(record);
    EXPECT_EQ(ficha.poblacion, u"N/D"_s);
    EXPECT_EQ(ficha.superficie, u"N/D"_s);
    EXPECT_EQ(ficha.descripcion, kSinDescripcion);
    EXPECT_EQ(ficha.historia, kHistoria);
    for (const QStringList& lines : ficha.secciones) EXPECT_TRUE(lines.isEmpty());
  }
}

struct SectionCase {
  std::string_view json;
  std::size_t section;
  QStringList lines;
};

TEST(InfoFicha, EachMemberFeedsItsSectionByPreference) {
  const std::vector<SectionCase> cases = {
      {R"({"sucesos_importantes": "a"})", 0, {u"a"_s}},
      {R"({"sucesos": "a"})", 0, {u"a"_s}},
      {R"({"acontecimientos": "a"})", 0, {u"a"_s}},
      {R"({"acontecimientos": "c", "sucesos": "b", "sucesos_importantes": "a"})", 0, {u"a"_s}},
      {R"({"sucesos": {"anio": 900, "evento": "Y"}})", 0, {u"900 \u2014 Y"_s}},
      {R"({"economía": "a"})", 1, {u"a"_s}},
      {R"({"economia": null, "economía": "Pesca"})", 1, {u"Pesca"_s}},
      {R"({"economia": "", "economía": "Pesca"})", 1, {}},
      {R"({"educación": "a"})", 2, {u"a"_s}},
      {R"({"educacion_y_salud": "a"})", 2, {u"a"_s}},
      {R"({"educación_y_salud": "a"})", 2, {u"a"_s}},
      {R"({"educacion_salud": "a"})", 2, {u"a"_s}},
      {R"({"educación_salud": "b", "educacion_salud": "a"})", 2, {u"a"_s}},
      {R"({"educación_salud": "b", "educacion": null})", 2, {u"b"_s}},
      {R"({"fiestas": "a"})", 3, {u"a"_s}},
      {R"({"fiestas": "b", "festividades": "a"})", 3, {u"a"_s}},
      {R"({"clima": "Cálido; seco"})", 4, {u"Cálido"_s, u"seco"_s}},
      {R"({"turismo": true})", 5, {u"true"_s}},
      {R"({"cultura": "b", "turismo": "c"})", 5, {u"b"_s}},
      {R"({"cultura_turismo": [], "turismo": "Playa"})", 5, {}},
      {R"({"cultura_y_turismo": "a", "cultura_turismo": "b"})", 5, {u"a"_s}},
      {R"({"curiosidades": "a"})", 6, {u"a"_s}},
      {R"({"datos_curiosos": "Siglos 17-18", "curiosidades": "b"})", 6, {u"Siglos 17"_s, u"18"_s}},
      {R"({"Clima": "a", "clima ": "b"})", 4, {}},
  };
  for (const SectionCase& c : cases) {
    const FichaMunicipio ficha = FichaMunicipio::fromRecord(infoRecordOf(c.json));
    for (std::size_t i = 0; i < ficha.secciones.size(); ++i) {
      EXPECT_EQ(ficha.secciones[i], i == c.section ? c.lines : QStringList()) << c.json << " #" << i;
    }
  }
}

template <class T>
void waitFor(const QFuture<T>& future) {
  QFutureWatcher<T> watcher;
  QEventLoop loop;
  QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
  watcher.setFuture(future);
  if (!future.isFinished()) loop.exec();
}

class InfoLoader : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ASSERT_TRUE(QDir(dir_.path()).mkpath(u"assets/data"_s));
    AssetStore::setRoot(dir_.path());
  }
  void TearDown() override { AssetStore::setRoot({}); }

  void writeInfo(const QByteArray& bytes) {
    QFile file(QDir(dir_.path()).filePath(QString::fromLatin1(kInfoMunicipiosPath)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
  }

  // The error the load failed with, or an empty text when it succeeded.
  static QString loadError() {
    QFuture<InfoRecords> future = cargarInfoMunicipios();
    waitFor(future);
    try {
      future.result();
    } catch (const InfoLoadError& error) {
      return error.message();
    }
    return {};
  }

  QTemporaryDir dir_;
};

TEST_F(InfoLoader, MissingFileFails) {
  EXPECT_TRUE(loadError().contains(u"municipios_info.json"_s));
}

TEST_F(InfoLoader, FolderInPlaceOfTheFileFails) {
  ASSERT_TRUE(QDir(dir_.path()).mkpath(QString::fromLatin1(kInfoMunicipiosPath)));
  EXPECT_TRUE(loadError().contains(u"municipios_info.json"_s));
}

TEST_F(InfoLoader, BadContentFails) {
  const std::vector<QByteArray> contents = {
      "",
      "   ",
      "[{\"nombre\": \"\xff\"}]",
      "[\"\xc3\"]",
      "[1,",
      "[1] [2]",
      "[{\"nombre\": 'Tula'}]",
      "{\"nombre\": \"Tula\"}",
      "\"[]\"",
      "null",
      "42",
      QByteArray(2000, '[') + QByteArray(2000, ']'),
  };
  for (const QByteArray& content : contents) {
    writeInfo(content);
    const QString error = loadError();
    EXPECT_FALSE(error.isEmpty()) << content.left(40).toStdString();
    EXPECT_TRUE(error.contains(u"municipios_info.json"_s)) << error.toStdString();
  }
}

TEST_F(InfoLoader, AnyArrayLoadsWithItsElementsInFileOrder) {
  writeInfo(R"([{"nombre": "Tula", "poblacion": 1}, 7, null, {"nombre": "Tula"}])");
  QFuture<InfoRecords> future = cargarInfoMunicipios();
  waitFor(future);
  const InfoRecords records = future.result();
  future = {};
  ASSERT_EQ(records.size(), 4u);
  EXPECT_TRUE(records[1].value()->is_int64());
  EXPECT_TRUE(records[2].value()->is_null());
  const FichaMunicipio ficha =
      FichaMunicipio::fromRecord(buscarInfoMunicipio(records, municipioNamed(u"TULA"_s)));
  EXPECT_EQ(ficha.poblacion, u"1"_s);
}

TEST_F(InfoLoader, EmptyArrayLoads) {
  writeInfo(" [ ] \n");
  EXPECT_EQ(loadError(), QString());
}

}  // namespace
