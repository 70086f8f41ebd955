#include "data/GeoJsonLoader.h"
#include "geo/PointInPolygon.h"
#include "platform/AssetStore.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>
#include <vector>

// A 100 x 100 grid over the extent of all municipalities, each point tested against every ring of
// every municipality in list order until the first hit, as the pointer handlers do.
static void BM_HitTestGrid(benchmark::State& state) {
  const AssetText text = AssetStore::readTextNow(kBoundaryAssetPath);
  if (!text.ok()) {
    state.SkipWithError(qPrintable(text.error));
    return;
  }
  const MunicipioList municipios =
      parseMunicipiosGeoJson({text.utf8.constData(), static_cast<size_t>(text.utf8.size())})
          .municipios;
  if (municipios.empty()) {
    state.SkipWithError("the boundary text gave no records");
    return;
  }
  const GeoBounds extent = boundsAll(municipios);
  constexpr int kSide = 100;
  std::vector<GeoPoint> grid;
  grid.reserve(kSide * kSide);
  for (int row = 0; row < kSide; ++row) {
    for (int col = 0; col < kSide; ++col) {
      grid.push_back({extent.south() + (extent.north() - extent.south()) * (row + 0.5) / kSide,
                      extent.west() + (extent.east() - extent.west()) * (col + 0.5) / kSide});
    }
  }

  std::int64_t hits = 0;
  for (auto _ : state) {
    hits = 0;
    for (const GeoPoint& point : grid) {
      for (const Municipio& m : municipios) {
        const auto& rings = m.rings();
        const bool inside = std::any_of(rings.begin(), rings.end(),
                                        [&](const Ring& ring) { return pointInPolygon(point, ring); });
        if (inside) {
          ++hits;
          break;
        }
      }
    }
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits"] = static_cast<double>(hits);
  state.counters["points"] = static_cast<double>(grid.size());
}
BENCHMARK(BM_HitTestGrid)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);  // assets resolve against the executable's folder
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
