#include "data/GeoJsonLoader.h"
#include "platform/AssetStore.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <string_view>

// Boundary text to sorted, renumbered records: parse and conversion only, the file is read once
// beforehand.
static void BM_BoundaryTextToRecords(benchmark::State& state) {
  const AssetText text = AssetStore::readTextNow(kBoundaryAssetPath);
  if (!text.ok()) {
    state.SkipWithError(qPrintable(text.error));
    return;
  }
  const std::string_view utf8(text.utf8.constData(), static_cast<size_t>(text.utf8.size()));
  for (auto _ : state) {
    GeoJsonLoad load = parseMunicipiosGeoJson(utf8);
    benchmark::DoNotOptimize(load);
    if (load.municipios.empty()) {
      state.SkipWithError("the boundary text gave no records");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.utf8.size());
}
BENCHMARK(BM_BoundaryTextToRecords)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);  // assets resolve against the executable's folder
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
