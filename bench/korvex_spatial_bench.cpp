// Cost of one spatial query (a 100 mil square, as the duplicate search of the
// connection pass asks) on boards of 10^3 to 10^6 objects at the same density:
// the time per query stays flat because the index visits only nearby cells.
// Queries go to uniformly random points and, as the duplicate search does, to
// the places of the objects made last. "examined/query" counts the index
// entries a query looks at, which stays flat with the board when the work
// per query does. The full-iteration case shows what a scan of the board costs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <random>
#include <vector>

#include "host/korvex/korvex.h"
#include "host/korvex/model.h"
#include "tarsel/pcbapi.h"

TARSEL_PCBAPI_FUNCTIONS(TARSEL_PCBAPI_DECLARE)

namespace {

constexpr int32_t kMil = 10000;
constexpr double kPitchMils = 100.0;  // about one object per 100 x 100 mil

constexpr size_t kRecent = 4096;  // places of the objects made last

struct Board {
  korvex::Document* doc = nullptr;
  tarsel::Handle handle = nullptr;
  int32_t side = 0;  // host units
  std::vector<std::pair<int32_t, int32_t>> recent;
};

Board& BoardOf(int64_t n) {
  static std::map<int64_t, Board> boards;
  Board& b = boards[n];
  if (b.handle) return b;
  korvex::Document* doc = korvex::CreateDocument(korvex::DocumentKind::Board, "bench" + std::to_string(n));
  b.doc = doc;
  b.handle = korvex::BoardHandleOf(doc);
  b.side = static_cast<int32_t>(std::sqrt(static_cast<double>(n)) * kPitchMils * kMil);
  std::mt19937 rng(42);
  std::uniform_int_distribution<int32_t> coord(0, b.side);
  for (int64_t i = 0; i < n; ++i) {
    int32_t x = coord(rng), y = coord(rng);
    if (n - i <= static_cast<int64_t>(kRecent)) b.recent.emplace_back(x, y);
    tarsel::Handle h;
    if (i % 2) {
      h = PcbApi_CreateObject(3);
      uint16_t f = 0, s = 0;
      uint8_t layer = 74, sb = 0, b1 = 0, b2 = 0;
      tarsel::Handle net = nullptr, comp = nullptr;
      int32_t size = 40 * kMil, hole = 20 * kMil;
      PcbApi_QueryVia(tarsel::SyncWrite, h, &f, &s, &layer, &net, &sb, &comp, &x, &y, &size, &hole, &b1, &b2);
    } else {
      h = PcbApi_CreateObject(4);
      uint16_t f = 0, s = 0;
      uint8_t layer = 1, sb = 0;
      tarsel::Handle net = nullptr, comp = nullptr, poly = nullptr;
      int32_t x2 = x + 50 * kMil, y2 = y, width = 10 * kMil, e1 = 0, e2 = 0;
      PcbApi_QueryTrack(tarsel::SyncWrite, h, &f, &s, &layer, &net, &sb, &comp, &x, &y, &x2, &y2, &width, &poly, &e1,
                        &e2);
    }
    PcbApi_AddObjectToContainer(b.handle, h);
  }
  doc->index.Update();  // the objects go into the cells here, not in the first timed query
  return b;
}

int64_t QueryAround(const Board& b, int32_t x, int32_t y) {
  tarsel::LayerSet layers;
  layers.Include(74);
  layers.Include(1);
  tarsel::Handle it = PcbApi_CreateSpatialIterator(b.handle, x - 50 * kMil, y - 50 * kMil, x + 50 * kMil, y + 50 * kMil,
                                                   layers, (1u << 3) | (1u << 4));
  int64_t found = 0;
  uint8_t kind = 0;
  for (tarsel::Handle o = PcbApi_GetFirstSpatialObject(it, &kind); o; o = PcbApi_GetNextSpatialObject(it, &kind))
    ++found;
  PcbApi_DestroySpatialIterator(it);
  return found;
}

void Report(benchmark::State& state, const Board& b, int64_t found, uint64_t examinedBefore) {
  state.counters["objects"] = static_cast<double>(state.range(0));
  state.counters["found/query"] = benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
  state.counters["examined/query"] = benchmark::Counter(
      static_cast<double>(b.doc->index.EntriesExamined() - examinedBefore), benchmark::Counter::kAvgIterations);
}

void BM_SpatialQuery(benchmark::State& state) {
  Board& b = BoardOf(state.range(0));
  std::mt19937 rng(7);
  std::uniform_int_distribution<int32_t> coord(0, b.side);
  const uint64_t before = b.doc->index.EntriesExamined();
  int64_t found = 0;
  for (auto _ : state) {
    int32_t x = coord(rng), y = coord(rng);
    found += QueryAround(b, x, y);
  }
  Report(state, b, found, before);
}
BENCHMARK(BM_SpatialQuery)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMicrosecond);

// Around the objects made last, in the order they were made, as the duplicate
// search asks right after making an arc or a via.
void BM_SpatialQueryNearRecent(benchmark::State& state) {
  Board& b = BoardOf(state.range(0));
  const uint64_t before = b.doc->index.EntriesExamined();
  int64_t found = 0;
  size_t i = 0;
  for (auto _ : state) {
    auto [x, y] = b.recent[i];
    if (++i == b.recent.size()) i = 0;
    found += QueryAround(b, x, y);
  }
  Report(state, b, found, before);
}
BENCHMARK(BM_SpatialQueryNearRecent)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMicrosecond);

// The index alone, without the iterator of the API around it: what the
// index's own layout costs, apart from reading the objects it finds.
void BM_IndexQuery(benchmark::State& state) {
  Board& b = BoardOf(state.range(0));
  std::mt19937 rng(7);
  std::uniform_int_distribution<int32_t> coord(0, b.side);
  const uint64_t before = b.doc->index.EntriesExamined();
  int64_t found = 0;
  for (auto _ : state) {
    int64_t x = coord(rng), y = coord(rng);
    korvex::Box q{x - 50 * kMil, y - 50 * kMil, x + 50 * kMil, y + 50 * kMil};
    b.doc->index.Query(q, (1u << 3) | (1u << 4), [&](korvex::Object* o) {
      benchmark::DoNotOptimize(o);
      ++found;
    });
  }
  Report(state, b, found, before);
}
BENCHMARK(BM_IndexQuery)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMicrosecond);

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
