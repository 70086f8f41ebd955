// The hit test the screen runs on every pointer move, over the real boundaries (argument 1) and
// over the same boundaries with every edge split in 16 (argument 16): a 100 x 100 grid of points
// over the extent of all municipalities, and the building of the index when the data arrives.
#include "SplitEdges.h"
#include "data/GeoJsonLoader.h"
#include "platform/AssetStore.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <map>
#include <vector>

namespace {

// Records of the boundary text cut into `pieces` per edge; parsed once per argument.
const MunicipioList& municipios(int pieces) {
  static std::map<int, MunicipioList> loaded;
  auto [it, inserted] = loaded.try_emplace(pieces);
  if (inserted) {
    const AssetText text = AssetStore::readTextNow(kBoundaryAssetPath);
    if (text.ok()) {
      const QByteArray utf8 = pieces > 1 ? splitEveryEdge(text.utf8, pieces) : text.utf8;
      it->second = parseMunicipiosGeoJson({utf8.constData(), static_cast<size_t>(utf8.size())})
                       .municipios;
    }
  }
  return it->second;
}

std::size_t vertexCount(const MunicipioList& list) {
  std::size_t n = 0;
  for (const Municipio& m : list) {
    for (const Ring& ring : m.rings()) n += ring.size();
  }
  return n;
}

void BM_HitTestGrid(benchmark::State& state) {
  const MunicipioList& list = municipios(static_cast<int>(state.range(0)));
  if (list.empty()) {
    state.SkipWithError("the boundary text gave no records");
    return;
  }
  const HitTestIndex index = hitTestIndexOf(list);
  const GeoBounds extent = boundsAll(list);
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
      if (index.firstGroupContaining(point)) ++hits;
    }
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(grid.size()));
  state.counters["hits"] = static_cast<double>(hits);
  state.counters["vertices"] = static_cast<double>(vertexCount(list));
}
BENCHMARK(BM_HitTestGrid)->Arg(1)->Arg(16)->Unit(benchmark::kMicrosecond);

void BM_HitTestIndexBuild(benchmark::State& state) {
  const MunicipioList& list = municipios(static_cast<int>(state.range(0)));
  if (list.empty()) {
    state.SkipWithError("the boundary text gave no records");
    return;
  }
  for (auto _ : state) {
    const HitTestIndex index = hitTestIndexOf(list);
    benchmark::DoNotOptimize(&index);
  }
  state.counters["vertices"] = static_cast<double>(vertexCount(list));
}
BENCHMARK(BM_HitTestIndexBuild)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);  // assets resolve against the executable's folder
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
