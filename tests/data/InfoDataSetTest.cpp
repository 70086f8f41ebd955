#include "data/FichaMunicipio.h"
#include "data/GeoJsonLoader.h"
#include "data/InfoRecords.h"
#include "data/JsonText.h"
#include "platform/AssetStore.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHash>
#include <QStringList>

#include <string>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Hechos {
  QString poblacion;
  double superficie = 0;
};

// Fields of one CSV line; quoted fields may hold commas and doubled quotes.
QStringList csvFields(const QString& line) {
  QStringList fields{QString()};
  bool quoted = false;
  for (qsizetype i = 0; i < line.size(); ++i) {
    const QChar c = line[i];
    if (quoted && c == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
      fields.last().append(c);
      ++i;
    } else if (c == u'"') {
      quoted = !quoted;
    } else if (c == u',' && !quoted) {
      fields.append(QString());
    } else {
      fields.last().append(c);
    }
  }
  return fields;
}

// Population and area of every municipality by geographic key, from the facts table.
QHash<QString, Hechos> readHechos(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
  const QStringList header = csvFields(QString::fromUtf8(file.readLine()).trimmed());
  const qsizetype clave = header.indexOf(u"cvegeo"_s);
  const qsizetype poblacion = header.indexOf(u"poblacion_2020"_s);
  const qsizetype superficie = header.indexOf(u"superficie_km2"_s);
  if (clave < 0 || poblacion < 0 || superficie < 0) return {};
  QHash<QString, Hechos> hechos;
  while (!file.atEnd()) {
    const QString line = QString::fromUtf8(file.readLine()).trimmed();
    if (line.isEmpty()) continue;
    const QStringList fields = csvFields(line);
    if (fields.size() != header.size()) return {};
    hechos.insert(fields[clave], {fields[poblacion], fields[superficie].toDouble()});
  }
  return hechos;
}

InfoRecords loadShippedInfo() {
  QFuture<InfoRecords> future = cargarInfoMunicipios();
  QFutureWatcher<InfoRecords> watcher;
  QEventLoop loop;
  QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
  watcher.setFuture(future);
  if (!future.isFinished()) loop.exec();
  return future.result();
}

// The shipped information file against the shipped boundary file and the facts table.
TEST(InfoDataSet, EveryMunicipalityHasItsRecordWithTheCensusFacts) {
  AssetStore::setRoot({});
  const QString base = AssetStore::root() + u"/"_s;
  const QString hechosPath = QStringLiteral(ZORVIK_TEST_FIXTURES "/../../shared/data/municipios_hechos.csv");
  for (const QString& path : {base + QString::fromLatin1(kBoundaryAssetPath),
                              base + QString::fromLatin1(kInfoMunicipiosPath), hechosPath}) {
    if (!QFileInfo::exists(path)) GTEST_SKIP() << "not present: " << path.toStdString();
  }

  const InfoRecords records = loadShippedInfo();
  if (records.empty()) GTEST_SKIP() << "the information file holds no records yet";

  const AssetText boundary = AssetStore::readTextNow(QString::fromLatin1(kBoundaryAssetPath));
  ASSERT_TRUE(boundary.ok()) << boundary.error.toStdString();
  const GeoJsonLoad load =
      parseMunicipiosGeoJson(std::string_view(boundary.utf8.constData(), boundary.utf8.size()));
  ASSERT_FALSE(load.error.has_value());
  ASSERT_FALSE(load.municipios.empty());

  QHash<QString, Hechos> hechos = readHechos(hechosPath);
  ASSERT_EQ(static_cast<std::size_t>(hechos.size()), load.municipios.size());

  for (const Municipio& municipio : load.municipios) {
    const std::string nombre = municipio.nombre().toStdString();
    const InfoRecord record = buscarInfoMunicipio(records, municipio);
    ASSERT_FALSE(record.isEmpty()) << "no record for " << nombre;
    ASSERT_TRUE(municipio.clave().has_value()) << nombre;
    ASSERT_TRUE(hechos.contains(*municipio.clave())) << nombre;
    const Hechos& esperado = hechos[*municipio.clave()];

    // The record must be this municipality's own, written as the facts table has it.
    EXPECT_EQ(jsonTextForm(*record.member("nombre")).toStdString(), nombre);
    const auto poblacion = record.member("poblacion");
    ASSERT_TRUE(poblacion.has_value()) << nombre;
    EXPECT_TRUE(poblacion->is_int64()) << nombre << ": population is not an integer";
    EXPECT_EQ(jsonTextForm(*poblacion).toStdString(), esperado.poblacion.toStdString()) << nombre;
    const auto superficie = record.member("superficie_km2");
    ASSERT_TRUE(superficie.has_value()) << nombre;
    ASSERT_TRUE(superficie->type() == simdjson::dom::element_type::DOUBLE)
        << nombre << ": area is not a floating-point number";
    EXPECT_EQ(superficie->get_double().value_unsafe(), esperado.superficie) << nombre;

    const FichaMunicipio ficha = FichaMunicipio::fromRecord(record);
    EXPECT_EQ(ficha.poblacion.toStdString(), esperado.poblacion.toStdString()) << nombre;
    hechos.remove(*municipio.clave());
  }
  EXPECT_TRUE(hechos.isEmpty());
}

}  // namespace
