// The track tree answers exactly what the quad tree descent of the design's
// duplicate filter answers, for any order of segments, and stays fast on
// sorted input.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "orcad/orcad_pcb.h"

namespace {

struct Keys {
  int32_t x1, y1, x2, y2, width, layer;
};

// The duplicate filter as a four-way search tree, never rebalanced: the
// first level whose keys differ ((X1, Y1), then (X2, Y2), then
// (Width, Layer)) picks the child by (B, A) with A = "a greater", B = "b
// greater"; three equal levels make a duplicate.
class DescentTree {
 public:
  DescentTree(int32_t a, int32_t b) { nodes_.push_back({{a, a, b, b, 0, 0}, {-1, -1, -1, -1}}); }

  bool Insert(const Keys& k) {
    size_t t = 0;
    for (;;) {
      const Keys& h = nodes_[t].keys;
      const int32_t levels[3][4] = {
          {k.x1, h.x1, k.y1, h.y1}, {k.x2, h.x2, k.y2, h.y2}, {k.width, h.width, k.layer, h.layer}};
      int level = 0;
      while (level < 3 && levels[level][0] == levels[level][1] && levels[level][2] == levels[level][3]) ++level;
      if (level == 3) return false;
      const bool a = levels[level][0] > levels[level][1];
      const bool b = levels[level][2] > levels[level][3];
      const int child = b ? (a ? 1 : 0) : (a ? 3 : 2);
      if (nodes_[t].child[child] < 0) {
        nodes_[t].child[child] = static_cast<long>(nodes_.size());
        nodes_.push_back({k, {-1, -1, -1, -1}});
        return true;
      }
      t = static_cast<size_t>(nodes_[t].child[child]);
    }
  }

 private:
  struct Node {
    Keys keys;
    long child[4];
  };
  std::vector<Node> nodes_;
};

TTrackNode* NodeOf(const Keys& k) {
  auto* n = new TTrackNode;
  n->X1 = k.x1;
  n->Y1 = k.y1;
  n->X2 = k.x2;
  n->Y2 = k.y2;
  n->Width = k.width;
  n->Layer = k.layer;
  return n;
}

// Feeds the same segments to both and compares every answer; answers how
// many were added. The segments go in by turns as a node made with new and
// as keys alone.
size_t CompareWithDescent(int32_t a, int32_t b, const std::vector<Keys>& segments) {
  DescentTree reference(a, b);
  TTrackTree tree(a, b);
  size_t added = 0;
  for (size_t i = 0; i < segments.size(); ++i) {
    const bool expected = reference.Insert(segments[i]);
    bool got;
    if (i % 2 == 0) {
      TTrackNode* node = NodeOf(segments[i]);
      tree.Root = tree.Insert(node, tree.Root);
      got = tree.Added;
      if (!got) delete node;
    } else {
      const std::unique_ptr<TTrackNode> keys(NodeOf(segments[i]));
      got = tree.Insert(*keys);
      EXPECT_EQ(tree.Added, got);
    }
    EXPECT_EQ(got, expected) << "segment " << i;
    if (got != expected) break;
    added += got;
  }
  EXPECT_EQ(tree.Count(), added + 1);  // the root is held too
  return added;
}

std::vector<Keys> RandomSegments(std::mt19937& rng, size_t n, int32_t span) {
  // A small span makes many equal segments and many equal levels.
  std::uniform_int_distribution<int32_t> coord(-span, span);
  std::uniform_int_distribution<int32_t> small(0, 2);
  std::vector<Keys> out;
  for (size_t i = 0; i < n; ++i) {
    int32_t x1 = coord(rng), x2 = coord(rng), y1 = coord(rng), y2 = coord(rng);
    out.push_back(
        {std::min(x1, x2), std::max(x1, x2), std::min(y1, y2), std::max(y1, y2), small(rng) * 10, small(rng) + 1});
  }
  return out;
}

}  // namespace

TEST(TrackTreeDescent, RandomSegmentsGiveTheDescentsAnswers) {
  std::mt19937 rng(20240611);
  for (int32_t span : {1, 3, 50, 100000, INT32_MAX}) {
    SCOPED_TRACE(span);
    auto segments = RandomSegments(rng, 20000, span);
    // Repeat a share of them later, as shared segments of other connections.
    for (size_t i = 0; i < 5000; ++i) segments.push_back(segments[rng() % segments.size()]);
    std::shuffle(segments.begin() + 20000, segments.end(), rng);
    const size_t added = CompareWithDescent(span, static_cast<int32_t>(static_cast<int64_t>(span) * 2 / 3), segments);
    EXPECT_LT(added, segments.size());  // duplicates were met
    EXPECT_GT(added, 0u);
  }
}

TEST(TrackTreeDescent, SortedAndReversedSegmentsGiveTheDescentsAnswers) {
  constexpr int N = 4000;  // the descent walks a chain here: keep it short
  std::vector<Keys> sorted;
  for (int i = 0; i < N; ++i) sorted.push_back({i, i + 1, i, i + 1, 5, 1});
  std::vector<Keys> twice = sorted;
  twice.insert(twice.end(), sorted.begin(), sorted.end());
  EXPECT_EQ(CompareWithDescent(0, 0, twice), static_cast<size_t>(N));
  std::vector<Keys> reversed(sorted.rbegin(), sorted.rend());
  EXPECT_EQ(CompareWithDescent(0, 0, reversed), static_cast<size_t>(N));
  // Same ends, each width and layer a new segment.
  std::vector<Keys> widths;
  for (int w = 0; w < 50; ++w)
    for (int l = 1; l <= 3; ++l) widths.push_back({7, 9, 7, 9, w, l});
  widths.insert(widths.end(), widths.begin(), widths.end());
  EXPECT_EQ(CompareWithDescent(0, 0, widths), 150u);
}

TEST(TrackTreeDescent, RootKeysCountAsPresentAndComparisonsAreSigned) {
  const std::vector<Keys> segments = {
      {100, 100, 200, 200, 0, 0},  // the root itself
      {INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, 0, 0},
      {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN, 0, 0},
      {INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, 0, 0},
      {100, 100, 200, 200, 0, 1},
      {-1, -1, -1, -1, -1, -1},
      {-1, -1, -1, -1, -1, -1},
  };
  EXPECT_EQ(CompareWithDescent(100, 200, segments), 4u);
}

TEST(TrackTreeDescent, TwoHundredThousandSortedSegmentsAreTakenAndReleased) {
  // Quadratic in the descent; the hash keeps it linear. Every answer is
  // known without the reference: all new, then all duplicates.
  constexpr int N = 200000;
  auto tree = std::make_unique<TTrackTree>(0, 0);
  for (int i = 1; i <= N; ++i) ASSERT_TRUE(tree->Insert(NodeOf({i, i + 1, i, i + 1, 5, 1}))) << i;
  for (int i = N; i >= 1; i -= 997) {
    TTrackNode* again = NodeOf({i, i + 1, i, i + 1, 5, 1});
    EXPECT_FALSE(tree->Insert(again)) << i;
    delete again;
  }
  EXPECT_EQ(tree->Count(), static_cast<size_t>(N) + 1);
  tree.reset();  // ASan checks that every held node is released once
}

// Room made beforehand is only a hint: too little, none, exactly enough or
// far too much, every answer stays the descent's, and room made for what
// comes keeps the table from growing while it comes.
TEST(TrackTreeDescent, ReservedRoomChangesNoAnswer) {
  std::mt19937 rng(20261221);
  auto segments = RandomSegments(rng, 6000, 40);
  for (size_t i = 0; i < 2000; ++i) segments.push_back(segments[rng() % 6000]);
  for (size_t hint : {size_t{0}, size_t{1}, size_t{100}, segments.size(), size_t{200000}, SIZE_MAX}) {
    SCOPED_TRACE(hint);
    DescentTree reference(3, 7);
    TTrackTree tree(3, 7);
    tree.Reserve(hint);
    EXPECT_LE(tree.Capacity(), size_t{4} << 20);  // a hint beyond the bound makes no bigger table
    const size_t reserved = tree.Capacity();
    for (size_t i = 0; i < segments.size(); ++i) {
      TTrackNode* node = NodeOf(segments[i]);
      const bool added = tree.Insert(node);
      if (!added) delete node;
      ASSERT_EQ(added, reference.Insert(segments[i])) << "segment " << i;
    }
    if (hint >= segments.size()) {
      EXPECT_EQ(tree.Capacity(), reserved);
    }
    // Reserving again for what is held already shrinks nothing.
    const size_t now = tree.Capacity();
    tree.Reserve(0);
    EXPECT_EQ(tree.Capacity(), now);
    TTrackNode* again = NodeOf(segments[5]);
    EXPECT_FALSE(tree.Insert(again));
    delete again;
  }
}

// The held keys lie in blocks of the tree's own that grow as segments come:
// across many blocks no key held is lost or overwritten, the root stays
// where it was, and a duplicate takes no room (the count stays).
TEST(TrackTreeDescent, HeldKeysSurviveTheBlocksGrowth) {
  constexpr int32_t N = 100000;  // several of the largest blocks
  TTrackTree tree(-7, 9);
  const TTrackNode* root = tree.Root;
  for (int32_t i = 0; i < N; ++i) {
    ASSERT_TRUE(tree.Insert(TTrackNode::Keys(i, -i, i + 3, 2 * i, i % 7, 1 + i % 3))) << i;
    if (i % 3 == 0) {
      ASSERT_FALSE(tree.Insert(TTrackNode::Keys(i + 3, 2 * i, i, -i, i % 7, 1 + i % 3))) << i;
    }
  }
  EXPECT_EQ(tree.Count(), static_cast<size_t>(N) + 1);
  EXPECT_EQ(tree.Root, root);
  EXPECT_EQ(std::vector<int32_t>({root->X1, root->Y1, root->X2, root->Y2, root->Width, root->Layer}),
            std::vector<int32_t>({-7, -7, 9, 9, 0, 0}));
  for (int32_t i = N - 1; i >= 0; --i) {
    TTrackNode* again = TTrackNode::Segment(i, -i, i + 3, 2 * i, i % 7, 1 + i % 3);
    ASSERT_FALSE(tree.Insert(again)) << i;
    delete again;
    // A key changed in one place is a new segment.
    if (i % 1000 == 0) {
      EXPECT_TRUE(tree.Insert(TTrackNode::Keys(i, -i, i + 3, 2 * i, i % 7, 4))) << i;
    }
  }
  EXPECT_FALSE(tree.Insert(TTrackNode::Keys(-7, -7, 9, 9, 0, 0)));  // the root's keys
  EXPECT_EQ(tree.Count(), static_cast<size_t>(N) + 1 + N / 1000);
}
