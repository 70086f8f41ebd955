#include "color/ColorScheme.h"
#include "color/Hct.h"

#include <benchmark/benchmark.h>

#include <cstdint>

static void BM_SchemeFromSeed(benchmark::State& state) {
  uint32_t seed = 0xFF680C0C;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ColorScheme::fromSeed(seed));
    seed = 0xFF000000u | ((seed * 2654435761u) & 0xFFFFFFu);
  }
}
BENCHMARK(BM_SchemeFromSeed);

// In-gamut requests end in the Newton iteration; out-of-gamut ones fall back to bisection.
static void BM_HctSolve(benchmark::State& state) {
  const double chroma = static_cast<double>(state.range(0));
  double hue = 0.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Hct::from(hue, chroma, 50.0).toArgb());
    hue = hue >= 359.0 ? 0.0 : hue + 7.3;
  }
}
BENCHMARK(BM_HctSolve)->Arg(16)->Arg(200);

BENCHMARK_MAIN();
