// The duplicate filter for straight segments: n segments inserted into a
// TTrackTree, in random order (with a share of repeats) and in sorted order,
// against the four-way descent the filter answers like (never rebalanced, so
// sorted input walks a chain: quadratic).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "orcad/orcad_pcb.h"

namespace {

// Each axis is stored as smallest and largest, so a segment drawn in either direction gives the
// same key.
struct Keys {
  int32_t xMin, xMax, yMin, yMax, width, layer;
};

// The seed is fixed, so the hash and the descent are measured on identical input.
std::vector<Keys> Segments(size_t n, bool sorted) {
  std::vector<Keys> out;
  out.reserve(n);
  std::mt19937 rng(7);
  std::uniform_int_distribution<int32_t> coord(0, 1000000);
  for (size_t i = 0; i < n; ++i) {
    if (sorted) {
      // Both minimums grow with each key and none repeats: i = 0 gives 0 to 3, i = 1 gives 3 to 6.
      const auto v = static_cast<int32_t>(i * 3);
      out.push_back({v, v + 3, v, v + 3, 120, 1});
    } else if (i % 10 == 9) {
      // The first repeat comes at i = 9, when nine keys exist, so the modulus is never zero.
      out.push_back(out[rng() % out.size()]);  // a segment shared by two connections
    } else {
      int32_t x1 = coord(rng), x2 = coord(rng), y1 = coord(rng), y2 = coord(rng);
      out.push_back({std::min(x1, x2), std::max(x1, x2), std::min(y1, y2), std::max(y1, y2), 120,
                     static_cast<int32_t>(1 + rng() % 2)});
    }
  }
  return out;
}

void Insert(benchmark::State& state, bool sorted) {
  const auto segments = Segments(static_cast<size_t>(state.range(0)), sorted);
  for (auto _ : state) {
    // Each iteration fills a fresh tree, and its destruction at the end of the body is timed too.
    TTrackTree tree(0, 0);
    size_t added = 0;
    for (const Keys& k : segments) {
      auto* n = TTrackNode::Segment(k.xMin, k.yMin, k.xMax, k.yMax, k.width, k.layer);
      // True means the tree has kept the node; on false the node still belongs to the caller, who
      // deletes it.
      if (tree.Insert(n)) {
        ++added;
      } else {
        delete n;
      }
    }
    benchmark::DoNotOptimize(added);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The descent, for the figures before the hash: nodes in one array.
void Descent(benchmark::State& state, bool sorted) {
  const auto segments = Segments(static_cast<size_t>(state.range(0)), sorted);
  struct Node {
    Keys k;
    // Indices into the node array, with -1 for no child.
    int32_t child[4];
  };
  for (auto _ : state) {
    // The root holds zeros and is not counted. No generated key equals it, as their width is 120.
    std::vector<Node> nodes = {{{0, 0, 0, 0, 0, 0}, {-1, -1, -1, -1}}};
    nodes.reserve(segments.size() + 1);
    size_t added = 0;
    for (const Keys& k : segments) {
      size_t t = 0;
      for (;;) {
        const Keys& h = nodes[t].k;
        bool a, b;
        // The first pair that differs decides, and an equal coordinate counts as not greater.
        // Against a node at (100, 200), a key at (150, 200) gives a true and b false, hence child
        // 3.
        if (k.xMin != h.xMin || k.yMin != h.yMin) {
          a = k.xMin > h.xMin, b = k.yMin > h.yMin;
        } else if (k.xMax != h.xMax || k.yMax != h.yMax) {
          a = k.xMax > h.xMax, b = k.yMax > h.yMax;
        } else if (k.width != h.width || k.layer != h.layer) {
          a = k.width > h.width, b = k.layer > h.layer;
        } else {
          // All six values match: a duplicate, left out of the count.
          break;
        }
        const int c = b ? (a ? 1 : 0) : (a ? 3 : 2);
        if (nodes[t].child[c] < 0) {
          // The size before the push is the index the new node is about to get.
          nodes[t].child[c] = static_cast<int32_t>(nodes.size());
          nodes.push_back({k, {-1, -1, -1, -1}});
          ++added;
          break;
        }
        t = static_cast<size_t>(nodes[t].child[c]);
      }
    }
    benchmark::DoNotOptimize(added);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_TrackTreeRandom(benchmark::State& s) { Insert(s, false); }
void BM_TrackTreeSorted(benchmark::State& s) { Insert(s, true); }
void BM_DescentRandom(benchmark::State& s) { Descent(s, false); }
void BM_DescentSorted(benchmark::State& s) { Descent(s, true); }

BENCHMARK(BM_TrackTreeRandom)->RangeMultiplier(4)->Range(1 << 12, 1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrackTreeSorted)->RangeMultiplier(4)->Range(1 << 12, 1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DescentRandom)->RangeMultiplier(4)->Range(1 << 12, 1 << 20)->Unit(benchmark::kMillisecond);
// Sorted keys always descend to child 1, so the k-th insertion walks k nodes. At 65536 keys that
// is about 2.1 billion steps, which is why this range ends earlier than the others.
BENCHMARK(BM_DescentSorted)->RangeMultiplier(2)->Range(1 << 12, 1 << 16)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
