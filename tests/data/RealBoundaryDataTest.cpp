#include "data/GeoJsonLoader.h"
#include "data/TextRules.h"
#include "platform/AssetStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

namespace {

TEST(RealBoundaryData, Loads43MunicipalitiesSortedAndNumbered) {
  const QString path = QDir(AssetStore::root()).filePath(kBoundaryAssetPath);
  if (!QFileInfo::exists(path)) {
    GTEST_SKIP() << "boundary data set not staged at " << path.toStdString()
                 << " (configure with ZORVIK_BOUNDARY_SOURCE pointing at it)";
  }
  const AssetText text = AssetStore::readTextNow(kBoundaryAssetPath);
  ASSERT_TRUE(text.ok()) << text.error.toStdString();
  const GeoJsonLoad load =
      parseMunicipiosGeoJson({text.utf8.constData(), static_cast<size_t>(text.utf8.size())});
  ASSERT_FALSE(load.error) << load.error->description().toStdString();

  const MunicipioList& list = load.municipios;
  ASSERT_EQ(list.size(), 43u);
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Municipio& m = list[i];
    SCOPED_TRACE(m.nombre().toStdString());
    EXPECT_EQ(m.id(), static_cast<std::int64_t>(i + 1));
    if (i > 0) {
      EXPECT_FALSE(textrules::lessByCodeUnits(m.nombre(), list[i - 1].nombre()));
    }
    ASSERT_FALSE(m.rings().empty());
    for (const Ring& ring : m.rings()) EXPECT_GE(ring.size(), 4u);
  }

  const auto position = [&](const QString& nombre) {
    for (const Municipio& m : list) {
      if (m.nombre() == nombre) return m.id();
    }
    return std::int64_t{0};
  };
  const std::int64_t gustavo = position(QStringLiteral("Gustavo Díaz Ordaz"));
  const std::int64_t gomez = position(QStringLiteral("Gómez Farías"));
  const std::int64_t guemez = position(QStringLiteral("Güémez"));
  ASSERT_GT(gustavo, 0);
  EXPECT_LT(gustavo, gomez);
  EXPECT_LT(gomez, guemez);
}

}  // namespace
