#include "data/GeoJsonLoader.h"
#include "geo/ArcTopology.h"
#include "platform/AssetStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// The real boundaries are clean: neighbours share their borders vertex for vertex, and what no
// two share is the state's outline, one closed ring.
TEST(RealBoundaryTopology, SharedBordersMatchAndTheOutlineIsOneRing) {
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

  std::vector<const Ring*> rings;
  for (const auto& ring : everyRingOf(load.municipios)) rings.push_back(ring.get());
  const ArcTopology topology(rings);
  size_t sharedEdges = 0, onceEdges = 0;
  for (size_t a = 0; a < topology.arcs().size(); ++a) {
    const int uses = topology.useCounts()[a];
    EXPECT_LE(uses, 2) << "no border runs along three rings";
    (uses == 2 ? sharedEdges : onceEdges) += topology.arcs()[a].count - 1;
  }
  EXPECT_EQ(sharedEdges, 14905u);

  ASSERT_EQ(topology.outline().size(), 1u);
  std::vector<GeoPoint> outline;
  for (const ArcTopology::Use& use : topology.outline()[0]) {
    const std::vector<GeoPoint> points = topology.points(topology.arcs()[use.arc]);
    if (use.reversed) {
      outline.insert(outline.end(), points.rbegin(), points.rend() - 1);
    } else {
      outline.insert(outline.end(), points.begin(), points.end() - 1);
    }
  }
  EXPECT_EQ(outline.size(), 35643u);
  EXPECT_EQ(onceEdges, outline.size());
  std::sort(outline.begin(), outline.end(), [](GeoPoint a, GeoPoint b) {
    return a.latitude < b.latitude || (a.latitude == b.latitude && a.longitude < b.longitude);
  });
  EXPECT_EQ(std::adjacent_find(outline.begin(), outline.end()), outline.end()) << "a simple ring";
}

}  // namespace
