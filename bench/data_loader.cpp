#include "data/GeoJsonLoader.h"
#include "platform/AssetStore.h"

#include "SplitEdges.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <string_view>

namespace {

// Parse and conversion only, by one parser kept across iterations as a loader running again
// would; the text is prepared once beforehand, with room after it for the JSON look-ahead.
void parseRepeatedly(benchmark::State& state, QByteArray utf8) {
  utf8.reserve(utf8.size() + 64);
  const std::string_view text(utf8.constData(), size_t(utf8.size()));
  const size_t readable = size_t(utf8.size() + utf8.data_ptr().freeSpaceAtEnd());
  GeoJsonParser parser;
  for (auto _ : state) {
    GeoJsonLoad load = parser.parse(text, readable);
    benchmark::DoNotOptimize(load);
    if (load.municipios.empty()) {
      state.SkipWithError("the boundary text gave no records");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

const AssetText& boundaryText() {
  static const AssetText text = AssetStore::readTextNow(kBoundaryAssetPath);
  return text;
}

}  // namespace

// Boundary text to sorted, renumbered records.
static void BM_BoundaryTextToRecords(benchmark::State& state) {
  if (!boundaryText().ok()) return state.SkipWithError(qPrintable(boundaryText().error));
  parseRepeatedly(state, boundaryText().utf8);
}
BENCHMARK(BM_BoundaryTextToRecords)->Unit(benchmark::kMillisecond);

// The same with every edge split into 16: about 16 times the vertices and the text.
static void BM_BoundaryTextToRecordsSplit16(benchmark::State& state) {
  if (!boundaryText().ok()) return state.SkipWithError(qPrintable(boundaryText().error));
  static const QByteArray split = splitEveryEdge(boundaryText().utf8, 16);
  parseRepeatedly(state, split);
}
BENCHMARK(BM_BoundaryTextToRecordsSplit16)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);  // assets resolve against the executable's folder
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
