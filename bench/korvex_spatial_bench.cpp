// Cost of one spatial query (a 100 mil square, as the duplicate search of the
// connection pass asks) on boards of 10^3 to 10^6 objects at the same density:
// the time per query stays flat because the index visits only nearby cells.
// The full-iteration case beside it shows what a scan of the board would cost.
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <random>

#include "host/korvex/korvex.h"
#include "tarsel/pcbapi.h"

TARSEL_PCBAPI_FUNCTIONS(TARSEL_PCBAPI_DECLARE)

namespace {

constexpr int32_t kMil = 10000;
constexpr double kPitchMils = 100.0;  // about one object per 100 x 100 mil

struct Board {
  tarsel::Handle handle = nullptr;
  int32_t side = 0;  // host units
};

Board& BoardOf(int64_t n) {
  static std::map<int64_t, Board> boards;
  Board& b = boards[n];
  if (b.handle) return b;
  korvex::Document* doc = korvex::CreateDocument(korvex::DocumentKind::Board, "bench" + std::to_string(n));
  b.handle = korvex::BoardHandleOf(doc);
  b.side = static_cast<int32_t>(std::sqrt(static_cast<double>(n)) * kPitchMils * kMil);
  std::mt19937 rng(42);
  std::uniform_int_distribution<int32_t> coord(0, b.side);
  for (int64_t i = 0; i < n; ++i) {
    int32_t x = coord(rng), y = coord(rng);
    tarsel::Handle h;
    if (i % 2) {
      h = PcbApi_CreateObject(3);
      uint16_t f = 0, s = 0;
      uint8_t layer = 74, sb = 0, b1 = 0, b2 = 0;
      tarsel::Handle net = nullptr, comp = nullptr;
      int32_t size = 40 * kMil, hole = 20 * kMil;
      PcbApi_QueryVia(tarsel::SyncWrite, h, &f, &s, &layer, &net, &sb, &comp, &x, &y, &size, &hole,
                      &b1, &b2);
    } else {
      h = PcbApi_CreateObject(4);
      uint16_t f = 0, s = 0;
      uint8_t layer = 1, sb = 0;
      tarsel::Handle net = nullptr, comp = nullptr, poly = nullptr;
      int32_t x2 = x + 50 * kMil, y2 = y, width = 10 * kMil, e1 = 0, e2 = 0;
      PcbApi_QueryTrack(tarsel::SyncWrite, h, &f, &s, &layer, &net, &sb, &comp, &x, &y, &x2, &y2,
                        &width, &poly, &e1, &e2);
    }
    PcbApi_AddObjectToContainer(b.handle, h);
  }
  return b;
}

void BM_SpatialQuery(benchmark::State& state) {
  Board& b = BoardOf(state.range(0));
  std::mt19937 rng(7);
  std::uniform_int_distribution<int32_t> coord(0, b.side);
  tarsel::LayerSet layers;
  layers.Include(74);
  layers.Include(1);
  int64_t found = 0;
  for (auto _ : state) {
    int32_t x = coord(rng), y = coord(rng);
    tarsel::Handle it = PcbApi_CreateSpatialIterator(b.handle, x - 50 * kMil, y - 50 * kMil,
                                                     x + 50 * kMil, y + 50 * kMil, layers,
                                                     (1u << 3) | (1u << 4));
    uint8_t kind = 0;
    for (tarsel::Handle o = PcbApi_GetFirstSpatialObject(it, &kind); o;
         o = PcbApi_GetNextSpatialObject(it, &kind))
      ++found;
    PcbApi_DestroySpatialIterator(it);
  }
  state.counters["objects"] = static_cast<double>(state.range(0));
  state.counters["found/query"] =
      benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SpatialQuery)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMicrosecond);

void BM_FullIteration(benchmark::State& state) {
  Board& b = BoardOf(state.range(0));
  for (auto _ : state) {
    int64_t n = 0;
    tarsel::Handle it = PcbApi_CreateIterator(b.handle, 3, 0, 0);
    for (tarsel::Handle o = PcbApi_GetFirstObject(it); o; o = PcbApi_GetNextObject(it)) ++n;
    PcbApi_DestroyIterator(it);
    benchmark::DoNotOptimize(n);
  }
  state.counters["objects"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_FullIteration)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
