#include "data/GeoJsonLoader.h"
#include "platform/AssetStore.h"
#include "platform/DebugLog.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <vector>

namespace {

const QString kPrefix =
    QStringLiteral("ERROR cargando GeoJSON \"assets/geo/tamaulipas_municipios.geojson\": ");

MunicipioList await(QFuture<MunicipioList> future) {
  while (!future.isFinished()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  return future.result();
}

// Points the asset store at a temporary folder and captures the debug log for one test.
class LoadMunicipios : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    AssetStore::setRoot(dir_.path());
    previousSink_ = debuglog::setSink([this](const QString& message) {
      messages_.push_back(message);
      onUiThread_ = QThread::currentThread() == qApp->thread();
    });
  }
  void TearDown() override {
    debuglog::setSink(previousSink_);
    AssetStore::setRoot({});
  }

  void writeBoundaryFile(const QByteArray& bytes) {
    ASSERT_TRUE(QDir(dir_.path()).mkpath("assets/geo"));
    QFile file(dir_.filePath("assets/geo/tamaulipas_municipios.geojson"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  QTemporaryDir dir_;
  debuglog::Sink previousSink_;
  std::vector<QString> messages_;
  bool onUiThread_ = false;
};

TEST_F(LoadMunicipios, ReadsTheShippedFile) {
  writeBoundaryFile(R"({"features":[
    {"properties":{"NOMGEO":"Beta"},"geometry":{"type":"Polygon","coordinates":[[[-98,22],[-98,24],[-96,24],[-98,22]]]}},
    {"properties":{"NOMGEO":"Alfa","CVEGEO":"28001"},"geometry":{"type":"Polygon","coordinates":[[[-98,22],[-98,24],[-96,24],[-98,22]]]}}]})");
  const MunicipioList list = await(loadMunicipiosFromGeoJson());
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].nombre(), "Alfa");
  EXPECT_EQ(list[0].clave(), "28001");
  EXPECT_EQ(list[0].id(), 1);
  EXPECT_EQ(list[1].nombre(), "Beta");
  EXPECT_TRUE(messages_.empty());
}

TEST_F(LoadMunicipios, ObjectWithoutFeaturesGivesNoRecordsAndNoMessage) {
  writeBoundaryFile(R"({"type":"FeatureCollection"})");
  EXPECT_TRUE(await(loadMunicipiosFromGeoJson()).empty());
  EXPECT_TRUE(messages_.empty());
}

TEST_F(LoadMunicipios, MissingFileWritesOneDiagnosticOnTheUiThread) {
  const MunicipioList list = await(loadMunicipiosFromGeoJson());
  EXPECT_TRUE(list.empty());
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_TRUE(messages_[0].startsWith(kPrefix)) << messages_[0].toStdString();
  EXPECT_TRUE(messages_[0].contains(u'\n'));
  EXPECT_TRUE(onUiThread_);
}

TEST_F(LoadMunicipios, UnreadableOrInvalidContentWritesOneDiagnostic) {
  struct Case { const char* what; QByteArray bytes; };
  const std::vector<Case> cases = {
      {"invalid UTF-8", QByteArray("{\"features\":[\"\xFF\"]}")},
      {"top-level array", QByteArray("[]")},
      {"empty file", QByteArray()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages_.clear();
    writeBoundaryFile(c.bytes);
    EXPECT_TRUE(await(loadMunicipiosFromGeoJson()).empty());
    ASSERT_EQ(messages_.size(), 1u);
    const QString& message = messages_[0];
    EXPECT_TRUE(message.startsWith(kPrefix)) << message.toStdString();
    const qsizetype lineFeed = message.indexOf(u'\n');
    ASSERT_GT(lineFeed, kPrefix.size()) << "a description precedes the line feed";
    EXPECT_GT(message.size(), lineFeed + 1) << "a stack trace follows the line feed";
  }
}

TEST_F(LoadMunicipios, FolderInPlaceOfTheFileWritesOneDiagnostic) {
  ASSERT_TRUE(QDir(dir_.path()).mkpath("assets/geo/tamaulipas_municipios.geojson"));
  EXPECT_TRUE(await(loadMunicipiosFromGeoJson()).empty());
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_TRUE(messages_[0].startsWith(kPrefix));
}

}  // namespace
