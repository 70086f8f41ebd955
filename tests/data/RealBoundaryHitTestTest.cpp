#include "data/GeoJsonLoader.h"
#include "data/Municipio.h"
#include "geo/PointInPolygon.h"
#include "platform/AssetStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <optional>
#include <vector>

namespace {

// Every ring of every record in list order with the plain test: what the index must answer.
std::optional<std::size_t> plainScan(const MunicipioList& list, GeoPoint p) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    for (const Ring& ring : list[i].rings()) {
      if (pointInPolygon(p, ring)) return i;
    }
  }
  return std::nullopt;
}

TEST(RealBoundaryHitTest, IndexAnswersAsThePlainScanOverTheRealBoundaries) {
  const QString path = QDir(AssetStore::root()).filePath(kBoundaryAssetPath);
  if (!QFileInfo::exists(path)) {
    GTEST_SKIP() << "boundary data set not staged at " << path.toStdString();
  }
  const AssetText text = AssetStore::readTextNow(kBoundaryAssetPath);
  ASSERT_TRUE(text.ok()) << text.error.toStdString();
  const MunicipioList list =
      parseMunicipiosGeoJson({text.utf8.constData(), static_cast<size_t>(text.utf8.size())})
          .municipios;
  ASSERT_FALSE(list.empty());
  const HitTestIndex index = hitTestIndexOf(list);

  // A grid a little wider than the state, then points on vertices and halfway along edges, where
  // neighbouring municipalities meet.
  std::vector<GeoPoint> probes;
  const GeoBounds extent = boundsAll(list);
  const double height = extent.north() - extent.south();
  const double width = extent.east() - extent.west();
  constexpr int kSide = 100;
  for (int row = 0; row <= kSide; ++row) {
    for (int col = 0; col <= kSide; ++col) {
      probes.push_back({extent.south() - 0.05 * height + 1.1 * height * row / kSide,
                        extent.west() - 0.05 * width + 1.1 * width * col / kSide});
    }
  }
  for (const Municipio& m : list) {
    for (const Ring& ring : m.rings()) {
      for (std::size_t i = 1; i < ring.size(); i += 61) {
        probes.push_back(ring[i]);
        probes.push_back({(ring[i].latitude + ring[i - 1].latitude) / 2,
                          (ring[i].longitude + ring[i - 1].longitude) / 2});
      }
    }
  }

  std::size_t inside = 0;
  for (const GeoPoint& p : probes) {
    const std::optional<std::size_t> expected = plainScan(list, p);
    ASSERT_EQ(index.firstGroupContaining(p), expected)
        << "at " << p.latitude << "," << p.longitude;
    if (expected) ++inside;
  }
  // The grid covers the state, so a good share of it lies inside some municipality.
  EXPECT_GT(inside, probes.size() / 4);
}

}  // namespace
