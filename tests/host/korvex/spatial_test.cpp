// The spatial iterator answers exactly what a brute-force filter over the
// whole board answers, also after objects move and disappear.
#include <algorithm>
#include <random>

#include "host/korvex/model.h"
#include "korvex_fixture.h"

namespace korvex_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct Query {
  int32_t x1, y1, x2, y2;
  tarsel::LayerSet layers;
  uint32_t mask;
};

std::vector<Handle> Spatial(Handle board, const Query& q, uint8_t sought = 0) {
  std::vector<Handle> out;
  Handle it = PcbApi_CreateSpatialIterator(board, q.x1, q.y1, q.x2, q.y2, q.layers, q.mask);
  uint8_t kind = sought;
  for (Handle o = PcbApi_GetFirstSpatialObject(it, &kind); o; o = PcbApi_GetNextSpatialObject(it, &kind)) {
    EXPECT_EQ(kind, PcbApi_GetObjectIdFromObjectHandle(o));
    out.push_back(o);
  }
  PcbApi_DestroySpatialIterator(it);
  std::sort(out.begin(), out.end());
  return out;
}

uint8_t LayerOf(Handle h) {
  uint16_t f, s;
  uint8_t layer = 0, sb;
  Handle n, c;
  PcbApi_QueryPrimitive(kRead, h, &f, &s, &layer, &n, &c, &sb);
  return layer;
}

std::vector<Handle> BruteForce(Handle board, const Query& q) {
  std::vector<Handle> out;
  int32_t qx1 = std::min(q.x1, q.x2), qx2 = std::max(q.x1, q.x2);
  int32_t qy1 = std::min(q.y1, q.y2), qy2 = std::max(q.y1, q.y2);
  for (uint8_t kind = 1; kind <= 6; ++kind) {
    if (q.mask && !((q.mask >> kind) & 1u)) continue;  // an empty mask takes every kind
    for (Handle o : Iterate(board, kind)) {
      int32_t x1, y1, x2, y2;
      if (PcbApi_QueryObjectBoundingRectangle(o, &x1, &y1, &x2, &y2) != 0) continue;
      if (!q.layers.Contains(LayerOf(o))) continue;
      if (x1 <= qx2 && qx1 <= x2 && y1 <= qy2 && qy1 <= y2) out.push_back(o);
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

class SpatialTest : public EditorTest {};

TEST_F(SpatialTest, MatchesBruteForceOnARandomBoardThroughMovesAndRemovals) {
  Handle board = NewBoard();
  std::mt19937 rng(12345);
  auto coord = [&](int32_t span) { return std::uniform_int_distribution<int32_t>(-span, span)(rng); };
  const uint8_t layers[] = {1, 32, 2, 33, 74};
  std::vector<Handle> all;
  Handle comp = PcbApi_CreateObject(9);
  PcbApi_AddObjectToContainer(board, comp);
  for (int i = 0; i < 3000; ++i) {
    int32_t x = coord(2000 * kMil), y = coord(2000 * kMil);
    uint8_t layer = layers[rng() % 5];
    Handle container = i % 7 == 0 ? comp : board;
    switch (rng() % 4) {
      case 0: {
        // Now and then a track long enough to cover many cells.
        int32_t len = i % 50 == 0 ? 3000 * kMil : coord(200 * kMil);
        all.push_back(MakeTrack(container, layer, x, y, x + len, y + coord(100 * kMil)));
        break;
      }
      case 1:
        all.push_back(MakeVia(container, x, y, (10 + rng() % 60) * kMil));
        break;
      case 2:
        all.push_back(MakePad(container, x, y, "1", layer, 2, (20 + rng() % 100) * kMil));
        break;
      default:
        all.push_back(MakeArc(container, layer, x, y, (5 + rng() % 300) * kMil, rng() % 360, rng() % 360));
    }
  }
  auto randomQuery = [&]() {
    Query q;
    int32_t x = coord(2200 * kMil), y = coord(2200 * kMil);
    int32_t w = static_cast<int32_t>(rng() % 600) * kMil, h = static_cast<int32_t>(rng() % 600) * kMil;
    q = {x, y, x + w, y - h, {}, 0};  // corners in any order
    for (uint8_t l : layers)
      if (rng() % 2) q.layers.Include(l);
    for (uint8_t k = 1; k <= 6; ++k)
      if (rng() % 2) q.mask |= 1u << k;
    return q;
  };
  auto check = [&](const char* phase) {
    for (int i = 0; i < 150; ++i) {
      Query q = randomQuery();
      ASSERT_EQ(Spatial(board, q), BruteForce(board, q)) << phase << " query " << i;
    }
  };
  check("built");
  size_t nonEmpty = 0;
  for (int i = 0; i < 100; ++i) nonEmpty += !BruteForce(board, randomQuery()).empty();
  EXPECT_GT(nonEmpty, 30u) << "the queries should find something";

  // Move a third of the objects by writing new coordinates.
  for (size_t i = 0; i < all.size(); i += 3) {
    Handle h = all[i];
    switch (PcbApi_GetObjectIdFromObjectHandle(h)) {
      case 4: {
        TrackData t;
        ExchangeTrack(kRead, h, t);
        t.x = coord(2000 * kMil), t.x2 = t.x + coord(100 * kMil), t.layer = layers[rng() % 5];
        ExchangeTrack(kWrite, h, t);
        break;
      }
      case 3: {
        ViaData v;
        ExchangeVia(kRead, h, v);
        v.y = coord(2000 * kMil);
        ExchangeVia(kWrite, h, v);
        break;
      }
      case 2: {
        PadData p;
        ExchangePad(kRead, h, p);
        p.x = coord(2000 * kMil), p.rotation = 30;
        ExchangePad(kWrite, h, p);
        break;
      }
      case 1: {
        ArcData a;
        ExchangeArc(kRead, h, a);
        a.radius = (5 + rng() % 300) * kMil;
        ExchangeArc(kWrite, h, a);
        break;
      }
    }
  }
  check("moved");
  // Remove some: destroyed, taken off the board, component moved off.
  for (size_t i = 1; i < all.size(); i += 5) PcbApi_DestroyObject(all[i]);
  for (size_t i = 2; i < all.size(); i += 11) PcbApi_DeleteObjectFromContainer(board, all[i]);
  check("removed");
  PcbApi_DeleteObjectFromContainer(board, comp);
  check("component off the board");
}

// Many small objects over about a hundred blocks, placed, moved and removed
// in random order: the cells' runs fill up, move into the places other runs
// left and are packed down again, and every query still answers what the
// whole board holds.
TEST_F(SpatialTest, CrowdedBlocksMatchBruteForceWhileTheirRunsMoveAndArePacked) {
  Handle board = NewBoard();
  std::mt19937 rng(777);
  auto coord = [&](int32_t span) { return std::uniform_int_distribution<int32_t>(0, span)(rng); };
  std::vector<Handle> vias;
  for (int i = 0; i < 6000; ++i)
    vias.push_back(MakeVia(board, coord(8000 * kMil), coord(8000 * kMil), (10 + rng() % 40) * kMil));
  auto check = [&](const char* phase) {
    for (int i = 0; i < 60; ++i) {
      const int32_t x = coord(8000 * kMil), y = coord(8000 * kMil);
      const int32_t w = coord(900 * kMil), h = coord(900 * kMil);
      Query q{x, y, x + w, y + h, Layers({74}), 1u << 3};
      ASSERT_EQ(Spatial(board, q), BruteForce(board, q)) << phase << " query " << i;
    }
  };
  check("placed");
  for (size_t i = 0; i < vias.size(); i += 2) {
    ViaData v;
    ExchangeVia(kRead, vias[i], v);
    v.x = coord(8000 * kMil), v.y = coord(8000 * kMil);
    ExchangeVia(kWrite, vias[i], v);
  }
  check("moved");
  for (size_t i = 0; i < vias.size(); i += 3) PcbApi_DestroyObject(vias[i]);
  for (int i = 0; i < 3000; ++i) MakeVia(board, coord(8000 * kMil), coord(8000 * kMil), 20 * kMil);
  check("removed and placed again");
}

// Objects too large for the cells (long tracks over many cells, larger ones
// still, one past 32 bits), among small ones, placed, moved between sizes
// and removed: every query, small or over the whole board, answers what the
// board holds.
TEST_F(SpatialTest, LargeObjectsMatchBruteForceThroughMovesAndRemovals) {
  Handle board = NewBoard();
  std::mt19937 rng(4242);
  auto coord = [&](int32_t span) { return std::uniform_int_distribution<int32_t>(-span, span)(rng); };
  auto length = [&](int i) {
    // Mostly small; every fifth over tens of cells; a few over hundreds of
    // coarse cells.
    if (i % 40 == 0) return coord(60000 * kMil);
    if (i % 5 == 0) return coord(6000 * kMil);
    return coord(150 * kMil);
  };
  std::vector<Handle> all;
  for (int i = 0; i < 1500; ++i) {
    const int32_t x = coord(40000 * kMil), y = coord(40000 * kMil);
    all.push_back(MakeTrack(board, i % 3 ? 1 : 32, x, y, x + length(i), y + length(i)));
  }
  all.push_back(MakeTrack(board, 1, INT32_MAX - 10, 0, INT32_MAX - 5, 0, 100 * kMil));
  const Query whole{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, Layers({1, 32}), 0};
  auto check = [&](const char* phase) {
    ASSERT_EQ(Spatial(board, whole), BruteForce(board, whole)) << phase;
    for (int i = 0; i < 120; ++i) {
      const int32_t x = coord(45000 * kMil), y = coord(45000 * kMil);
      const int32_t w = i % 4 ? coord(300 * kMil) : coord(20000 * kMil), h = coord(300 * kMil);
      Query q{x, y, x + w, y + h, i % 2 ? Layers({1}) : Layers({1, 32}), 1u << 4};
      ASSERT_EQ(Spatial(board, q), BruteForce(board, q)) << phase << " query " << i;
    }
  };
  check("placed");
  size_t found = 0;
  for (int i = 0; i < 100; ++i) {
    const int32_t x = coord(40000 * kMil), y = coord(40000 * kMil);
    found += !Spatial(board, {x, y, x + 300 * kMil, y + 300 * kMil, Layers({1, 32}), 0}).empty();
  }
  EXPECT_GT(found, 20u) << "the small queries should find something";
  // A third change size: small ones become large, large ones small (the one
  // at the 32-bit edge stays where it is).
  for (size_t i = 0; i + 1 < all.size(); i += 3) {
    TrackData t;
    ExchangeTrack(kRead, all[i], t);
    t.x2 = t.x + length(static_cast<int>(i) + 1), t.y2 = t.y + length(static_cast<int>(i) + 5);
    ExchangeTrack(kWrite, all[i], t);
  }
  check("moved");
  for (size_t i = 1; i < all.size(); i += 4) PcbApi_DestroyObject(all[i]);
  for (size_t i = 2; i < all.size(); i += 9) PcbApi_DeleteObjectFromContainer(board, all[i]);
  check("removed");
}

// A small query reads the large objects near it, not every large object of
// the board: a board with hundreds of copper-pour sized objects costs each
// query about what one with a few would.
TEST_F(SpatialTest, ASmallQueryReadsOnlyTheLargeObjectsNearIt) {
  Handle board = NewBoard();
  // A grid of 20 x 20 tracks, each across 2000 mil (10 x 10 cells).
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 20; ++j)
      MakeTrack(board, 1, i * 5000 * kMil, j * 5000 * kMil, i * 5000 * kMil + 2000 * kMil,
                j * 5000 * kMil + 2000 * kMil);
  const uint64_t before = doc_->index.EntriesExamined();
  const Query q{1000 * kMil, 1000 * kMil, 1010 * kMil, 1010 * kMil, Layers({1}), 1u << 4};
  EXPECT_EQ(Spatial(board, q).size(), 1u);
  EXPECT_LT(doc_->index.EntriesExamined() - before, 20u);
}

TEST_F(SpatialTest, FiltersByLayerKindAndSoughtKind) {
  Handle board = NewBoard();
  Handle via = MakeVia(board, 0, 0);
  Handle pad = MakePad(board, 0, 0, "1", 74);
  Handle top = MakeTrack(board, 1, -100, 0, 100, 0);
  Handle bottom = MakeTrack(board, 32, -100, 0, 100, 0);
  Handle far = MakeVia(board, 500 * kMil, 0);
  Query q{-50 * kMil, -50 * kMil, 50 * kMil, 50 * kMil, Layers({74}), 1u << 3};
  EXPECT_THAT(Spatial(board, q), ElementsAre(via));
  q.mask = (1u << 2) | (1u << 3);
  EXPECT_EQ(Spatial(board, q).size(), 2u);
  EXPECT_THAT(Spatial(board, q, 2), ElementsAre(pad));  // the byte names the kind sought
  q.layers = Layers({1});
  q.mask = 1u << 4;
  EXPECT_THAT(Spatial(board, q), ElementsAre(top));
  q.layers = Layers({1, 32});
  EXPECT_EQ(Spatial(board, q).size(), 2u);
  q.layers = Layers({33});
  EXPECT_THAT(Spatial(board, q), IsEmpty());
  // The whole coordinate range, which spans far more cells than the board uses.
  Query all{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, Layers({1, 32, 74}), 0x7e};
  EXPECT_EQ(Spatial(board, all).size(), 5u);
  (void)bottom, (void)far;
  // An unplaced object is in no board's index; a bad board gives no iterator.
  MakeVia(nullptr, 0, 0);
  q = {-50 * kMil, -50 * kMil, 50 * kMil, 50 * kMil, Layers({74}), 1u << 3};
  EXPECT_THAT(Spatial(board, q), ElementsAre(via));
  EXPECT_EQ(PcbApi_CreateSpatialIterator(via, 0, 0, 1, 1, q.layers, q.mask), nullptr);
  uint8_t kind = 0;
  EXPECT_EQ(PcbApi_GetFirstSpatialObject(nullptr, &kind), nullptr);
}

// A pad's extent follows its stack mode: writing the mode it has changes
// nothing, switching it to or from its own sizes per layer moves its box.
TEST_F(SpatialTest, APadIsFoundWhereItsStackModePutsIt) {
  Handle board = NewBoard();
  Handle pad = MakePad(board, 0, 0, "1", 74, 1, 60 * kMil);
  const Query nearFar{900 * kMil, -10 * kMil, 1100 * kMil, 10 * kMil, Layers({74}), 1u << 2};
  const Query centre{-10 * kMil, -10 * kMil, 10 * kMil, 10 * kMil, Layers({74}), 1u << 2};
  auto writeMode = [&](uint8_t mode) { ASSERT_EQ(PcbApi_QueryPadStackMode(kWrite, pad, &mode), 0); };
  EXPECT_THAT(Spatial(board, centre), ElementsAre(pad));
  writeMode(2);
  ASSERT_EQ(PcbApi_SetPadSizeOnLayer(pad, 5, 2000 * kMil, 60 * kMil), 0);
  EXPECT_THAT(Spatial(board, nearFar), ElementsAre(pad));
  writeMode(2);  // unchanged
  EXPECT_THAT(Spatial(board, nearFar), ElementsAre(pad));
  EXPECT_EQ(Spatial(board, nearFar), BruteForce(board, nearFar));
  writeMode(0);  // back to the stack's three sizes
  EXPECT_THAT(Spatial(board, nearFar), IsEmpty());
  EXPECT_EQ(Spatial(board, nearFar), BruteForce(board, nearFar));
  EXPECT_THAT(Spatial(board, centre), ElementsAre(pad));
  writeMode(0);  // unchanged
  writeMode(2);  // the sizes per layer start again from the stack
  EXPECT_THAT(Spatial(board, nearFar), IsEmpty());
  ASSERT_EQ(PcbApi_SetPadSizeOnLayer(pad, 7, 60 * kMil, 2000 * kMil), 0);
  const Query above{-10 * kMil, 900 * kMil, 10 * kMil, 1100 * kMil, Layers({74}), 1u << 2};
  EXPECT_THAT(Spatial(board, above), ElementsAre(pad));
  writeMode(1);
  EXPECT_THAT(Spatial(board, above), IsEmpty());
  EXPECT_EQ(Spatial(board, above), BruteForce(board, above));
}

// Objects written while on no board (alone, or in a component that is not
// on one) are found where their last write put them once they are added,
// and so are those written after.
TEST_F(SpatialTest, ObjectsWrittenBeforeTheyAreOnABoardAreFoundWhereTheyAre) {
  Handle board = NewBoard();
  Handle component = PcbApi_CreateObject(9);
  Handle pad = MakePad(component, 0, 0, "1", 74, 1, 20 * kMil);
  Handle track = MakeTrack(nullptr, 1, 0, 0, 10 * kMil, 0);
  PadData p;
  ExchangePad(kRead, pad, p);
  p.x = 500 * kMil;
  ExchangePad(kWrite, pad, p);
  TrackData t;
  ExchangeTrack(kRead, track, t);
  t.y = t.y2 = 700 * kMil;
  ExchangeTrack(kWrite, track, t);
  ASSERT_EQ(PcbApi_AddObjectToContainer(board, component), 0);
  ASSERT_EQ(PcbApi_AddObjectToContainer(board, track), 0);
  auto near = [](int32_t x, int32_t y) {
    return Query{x - kMil, y - kMil, x + kMil, y + kMil, Layers({1, 74}), (1u << 2) | (1u << 4)};
  };
  EXPECT_THAT(Spatial(board, near(500 * kMil, 0)), ElementsAre(pad));
  EXPECT_THAT(Spatial(board, near(0, 0)), IsEmpty());
  EXPECT_THAT(Spatial(board, near(5 * kMil, 700 * kMil)), ElementsAre(track));
  p.y = 300 * kMil;
  ExchangePad(kWrite, pad, p);
  t.x = t.x2 = -400 * kMil;
  ExchangeTrack(kWrite, track, t);
  EXPECT_THAT(Spatial(board, near(500 * kMil, 300 * kMil)), ElementsAre(pad));
  EXPECT_THAT(Spatial(board, near(500 * kMil, 0)), IsEmpty());
  EXPECT_THAT(Spatial(board, near(-400 * kMil, 700 * kMil)), ElementsAre(track));
  const Query all{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, Layers({1, 74}), (1u << 2) | (1u << 4)};
  EXPECT_EQ(Spatial(board, all), BruteForce(board, all));
  EXPECT_EQ(Spatial(board, all).size(), 2u);
}

// An object, a component with its members and an object whose box does not
// fit 32 bits, moved from one board to another and changed there: each board
// finds them while they are on it, with their geometry as it is.
TEST_F(SpatialTest, ObjectsMovedBetweenBoardsAreFoundOnTheBoardTheyAreOn) {
  Handle a = NewBoard("C:\\Designs\\A.PcbDoc");
  Handle b = NewBoard("C:\\Designs\\B.PcbDoc");
  Handle track = MakeTrack(a, 1, 0, 0, 100 * kMil, 0);
  Handle comp = PcbApi_CreateObject(9);
  Handle pad = MakePad(comp, 0, 50 * kMil, "1", 74);
  PcbApi_AddObjectToContainer(a, comp);
  // Its width takes its box past the largest 32-bit coordinate.
  Handle wide = MakeTrack(a, 1, INT32_MAX - 10, 0, INT32_MAX - 5, 0, 100 * kMil);
  const Query nearOrigin{-kMil, -kMil, 100 * kMil, 100 * kMil, Layers({1, 74}), 0};
  const Query nearEdge{INT32_MAX - 20 * kMil, -kMil, INT32_MAX, kMil, Layers({1}), 0};
  EXPECT_EQ(Spatial(a, nearOrigin), BruteForce(a, nearOrigin));
  EXPECT_EQ(Spatial(a, nearOrigin).size(), 2u);
  EXPECT_THAT(Spatial(a, nearEdge), ElementsAre(wide));

  PcbApi_AddObjectToContainer(b, track);
  PcbApi_AddObjectToContainer(b, comp);
  PcbApi_AddObjectToContainer(b, wide);
  EXPECT_THAT(Spatial(a, nearOrigin), IsEmpty());
  EXPECT_THAT(Spatial(a, nearEdge), IsEmpty());
  EXPECT_EQ(Spatial(b, nearOrigin), BruteForce(b, nearOrigin));
  EXPECT_EQ(Spatial(b, nearOrigin).size(), 2u);
  EXPECT_THAT(Spatial(b, nearEdge), ElementsAre(wide));

  // Changed on the new board: found where they are now, and only there.
  TrackData t;
  ExchangeTrack(kRead, wide, t);
  t.x = t.x2 = 0, t.y = t.y2 = 20 * kMil;
  ExchangeTrack(kWrite, wide, t);
  PadData p;
  ExchangePad(kRead, pad, p);
  p.x = 5000 * kMil;
  ExchangePad(kWrite, pad, p);
  EXPECT_THAT(Spatial(b, nearEdge), IsEmpty());
  EXPECT_EQ(Spatial(b, nearOrigin), BruteForce(b, nearOrigin));
  EXPECT_EQ(Spatial(b, nearOrigin).size(), 2u);  // the track and the one that was wide
  PcbApi_DestroyObject(wide);
  PcbApi_DeleteObjectFromContainer(b, comp);
  PcbApi_AddObjectToContainer(a, comp);
  const Query farRight{4900 * kMil, 0, 5100 * kMil, 100 * kMil, Layers({74}), 0};
  EXPECT_THAT(Spatial(b, farRight), IsEmpty());
  EXPECT_THAT(Spatial(a, farRight), ElementsAre(pad));
  EXPECT_THAT(Spatial(b, nearOrigin), ElementsAre(track));
}

TEST_F(SpatialTest, ADestroyedObjectIsSkippedByARunningQuery) {
  Handle board = NewBoard();
  Handle a = MakeVia(board, 0, 0);
  Handle b = MakeVia(board, 10, 0);
  Handle it = PcbApi_CreateSpatialIterator(board, -kMil, -kMil, kMil, kMil, Layers({74}), 1u << 3);
  uint8_t kind = 3;
  EXPECT_EQ(PcbApi_GetFirstSpatialObject(it, &kind), a);
  PcbApi_DestroyObject(b);
  EXPECT_EQ(PcbApi_GetNextSpatialObject(it, &kind), nullptr);
  PcbApi_DestroySpatialIterator(it);
}

// Objects of several kinds made, moved (once, or twice before any query),
// moved to the other board, taken off and put back, destroyed, with their
// component moved between boards, among queries for one kind or several:
// each query takes in the marked objects of the kinds it asks for and
// answers what a brute-force filter over the board answers. At the end
// nothing is left in either index, in the cells or marked.
TEST_F(SpatialTest, RandomChangesAndQueriesOfSeveralKindsOnTwoBoardsMatchBruteForce) {
  Handle boards[2];
  korvex::Document* docs[2];
  for (int i = 0; i < 2; ++i) {
    boards[i] = NewBoard(i ? "C:\\Designs\\B.PcbDoc" : "C:\\Designs\\A.PcbDoc");
    docs[i] = doc_;
  }
  std::mt19937 rng(2468);
  auto coord = [&](int32_t span) { return std::uniform_int_distribution<int32_t>(-span, span)(rng); };
  const uint8_t layers[] = {1, 32, 74};
  Handle comp = PcbApi_CreateObject(9);
  PcbApi_AddObjectToContainer(boards[0], comp);
  std::vector<Handle> live;  // on a board, in the component or taken off
  auto make = [&](Handle container) {
    const int32_t x = coord(3000 * kMil), y = coord(3000 * kMil);
    const uint8_t layer = layers[rng() % 3];
    switch (rng() % 4) {
      case 0: {
        const int32_t len = rng() % 40 == 0 ? 4000 * kMil : coord(300 * kMil);
        return MakeTrack(container, layer == 74 ? 1 : layer, x, y, x + len, y + coord(100 * kMil));
      }
      case 1:
        return MakeVia(container, x, y, (10 + rng() % 60) * kMil);
      case 2:
        return MakePad(container, x, y, "1", layer, 2, (20 + rng() % 100) * kMil);
      default:
        return MakeArc(container, layer == 74 ? 32 : layer, x, y, (5 + rng() % 300) * kMil, rng() % 360, rng() % 360);
    }
  };
  auto move = [&](Handle h) {
    switch (PcbApi_GetObjectIdFromObjectHandle(h)) {
      case 4: {
        TrackData t;
        ExchangeTrack(kRead, h, t);
        t.x = coord(3000 * kMil), t.x2 = t.x + coord(300 * kMil);
        ExchangeTrack(kWrite, h, t);
        break;
      }
      case 3: {
        ViaData v;
        ExchangeVia(kRead, h, v);
        v.x = coord(3000 * kMil), v.y = coord(3000 * kMil);
        ExchangeVia(kWrite, h, v);
        break;
      }
      case 2: {
        PadData p;
        ExchangePad(kRead, h, p);
        p.y = coord(3000 * kMil), p.rotation = static_cast<double>(rng() % 90);
        ExchangePad(kWrite, h, p);
        break;
      }
      case 1: {
        ArcData a;
        ExchangeArc(kRead, h, a);
        a.x = coord(3000 * kMil), a.radius = (5 + rng() % 300) * kMil;
        ExchangeArc(kWrite, h, a);
        break;
      }
    }
  };
  auto pick = [&]() { return rng() % live.size(); };
  size_t queries = 0, found = 0;
  auto query = [&](int step) {
    const Handle board = boards[rng() % 2];
    const int32_t x = coord(3300 * kMil), y = coord(3300 * kMil);
    const int32_t side = rng() % 10 == 0 ? 4000 * kMil : static_cast<int32_t>(rng() % 400) * kMil;
    Query q{x, y, x + side, y + side, Layers({1, 32, 74}), 0};
    switch (rng() % 4) {
      case 0:
        q.mask = 0;
        break;  // every kind
      case 1:
        q.mask = (1u << (1 + rng() % 4)) | (1u << 3);
        break;  // two kinds
      default:
        q.mask = 1u << (1 + rng() % 4);  // one, as the connection pass asks
    }
    const std::vector<Handle> want = BruteForce(board, q);
    ASSERT_EQ(Spatial(board, q), want) << "step " << step;
    ++queries;
    found += want.size();
  };
  for (int step = 0; step < 5000; ++step) {
    const unsigned op = rng() % 1000;
    if (op < 300 || live.empty()) {
      live.push_back(make(rng() % 8 == 0 ? comp : boards[rng() % 2]));
    } else if (op < 302) {
      // Many at once, which the next query for their kinds takes in by blocks.
      for (int i = 0; i < 400; ++i) live.push_back(make(boards[rng() % 2]));
    } else if (op < 450) {
      move(live[pick()]);
    } else if (op < 500) {
      const Handle h = live[pick()];
      move(h);
      move(h);
    } else if (op < 570) {
      PcbApi_AddObjectToContainer(boards[rng() % 2], live[pick()]);  // moved over or put back
    } else if (op < 610) {
      const Handle h = live[pick()];
      PcbApi_DeleteObjectFromContainer(boards[0], h);
      PcbApi_DeleteObjectFromContainer(boards[1], h);
    } else if (op < 660) {
      const size_t i = pick();
      PcbApi_DestroyObject(live[i]);
      live[i] = live.back();
      live.pop_back();
    } else if (op < 665) {
      const int to = rng() % 2;
      PcbApi_AddObjectToContainer(boards[to], comp);
    } else {
      query(step);
      if (HasFatalFailure()) return;
    }
  }
  EXPECT_GT(found, queries) << "the queries should find something";
  for (const Handle board : boards)
    for (const uint32_t mask : {1u << 1, 1u << 2, 1u << 3, 1u << 4, 0u}) {
      const Query whole{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, Layers({1, 32, 74}), mask};
      ASSERT_EQ(Spatial(board, whole), BruteForce(board, whole)) << "mask " << mask;
    }
  for (const Handle h : live) PcbApi_DestroyObject(h);
  PcbApi_DestroyObject(comp);
  for (korvex::Document* d : docs) {
    EXPECT_EQ(d->index.MarkedCount(), 0u);
    EXPECT_EQ(d->index.Size(), 0u);
    EXPECT_EQ(d->index.OccupiedCells(), 0u);
  }
}

// A query takes in the marked objects of the kinds it asks for and leaves
// the others marked until a query asks for them. A mark goes with its object
// when the object leaves the board or is destroyed, and a marked object that
// changes again stays marked once.
TEST_F(SpatialTest, AQueryForOneKindLeavesTheOtherKindsMarkedUntilAQueryAsksForThem) {
  Handle board = NewBoard();
  korvex::SpatialIndex& index = doc_->index;
  std::vector<Handle> tracks, vias, pads;
  for (int i = 0; i < 40; ++i) {
    const int32_t x = (i - 20) * kMil;
    tracks.push_back(MakeTrack(board, 1, x, 0, x + 10 * kMil, 0));
    vias.push_back(MakeVia(board, x, 5 * kMil, 20 * kMil));
    pads.push_back(MakePad(board, x, -5 * kMil, "1", 74));
  }
  EXPECT_EQ(index.MarkedCount(), 120u);
  const Query nearOrigin{-50 * kMil, -50 * kMil, 50 * kMil, 50 * kMil, Layers({1, 74}), 0};
  auto near = [&](uint32_t mask) {
    Query q = nearOrigin;
    q.mask = mask;
    return Spatial(board, q).size();
  };
  EXPECT_EQ(near(1u << 3), 40u);
  EXPECT_EQ(index.MarkedCount(), 80u);  // the tracks and pads wait
  for (size_t i = 0; i < 10; ++i) {
    PadData p;
    ExchangePad(kRead, pads[i], p);
    p.x = 2000 * kMil;
    ExchangePad(kWrite, pads[i], p);
    p.y = 10 * kMil;
    ExchangePad(kWrite, pads[i], p);
  }
  EXPECT_EQ(index.MarkedCount(), 80u);
  EXPECT_EQ(near(1u << 4), 40u);
  EXPECT_EQ(index.MarkedCount(), 40u);
  EXPECT_EQ(near(1u << 2), 30u);
  EXPECT_EQ(index.MarkedCount(), 0u);
  EXPECT_EQ(Spatial(board, {1990 * kMil, 0, 2010 * kMil, 20 * kMil, Layers({74}), 1u << 2}).size(), 10u);

  // Written again as it is, an indexed object stays in the cells; changed,
  // it is marked.
  ViaData v;
  ExchangeVia(kRead, vias[0], v);
  ExchangeVia(kWrite, vias[0], v);
  EXPECT_EQ(index.MarkedCount(), 0u);
  v.x = 3000 * kMil;
  ExchangeVia(kWrite, vias[0], v);
  EXPECT_EQ(index.MarkedCount(), 1u);
  EXPECT_EQ(near(1u << 3), 39u);

  // Marked, then destroyed, taken off or moved to another board: the mark
  // goes with it.
  TrackData t;
  for (Handle h : {tracks[0], tracks[1], tracks[2]}) {
    ExchangeTrack(kRead, h, t);
    t.y = t.y2 = 10 * kMil;
    ExchangeTrack(kWrite, h, t);
  }
  EXPECT_EQ(index.MarkedCount(), 3u);
  PcbApi_DestroyObject(tracks[0]);
  PcbApi_DeleteObjectFromContainer(board, tracks[1]);
  korvex::Document* first = doc_;
  Handle other = NewBoard("C:\\Designs\\Other.PcbDoc");
  PcbApi_AddObjectToContainer(other, tracks[2]);
  EXPECT_EQ(first->index.MarkedCount(), 0u);
  EXPECT_EQ(doc_->index.MarkedCount(), 1u);
  EXPECT_EQ(near(1u << 4), 37u);  // near the origin of the other board: none
  EXPECT_EQ(Spatial(other, {-50 * kMil, -50 * kMil, 50 * kMil, 50 * kMil, Layers({1}), 1u << 4}).size(), 1u);
  EXPECT_EQ(first->index.Size(), 117u);
  EXPECT_EQ(doc_->index.Size(), 1u);
}

// Most of many marks taken back (the list of marks is packed), then the
// rest moved to another board one by one: each mark is found where the
// packing put it and goes with its object, and the board they left keeps
// nothing.
TEST_F(SpatialTest, MarksPackedAfterMostAreTakenBackStillGoWithTheirObjects) {
  Handle from = NewBoard("C:\\Designs\\From.PcbDoc");
  korvex::Document* fromDoc = doc_;
  Handle to = NewBoard("C:\\Designs\\To.PcbDoc");
  std::mt19937 rng(99);
  std::vector<Handle> vias;
  for (int i = 0; i < 400; ++i) vias.push_back(MakeVia(from, (i % 20) * 30 * kMil, (i / 20) * 30 * kMil));
  std::shuffle(vias.begin(), vias.end(), rng);
  for (size_t i = 100; i < vias.size(); ++i) PcbApi_DestroyObject(vias[i]);
  vias.resize(100);
  EXPECT_EQ(fromDoc->index.MarkedCount(), 100u);
  for (Handle h : vias) PcbApi_AddObjectToContainer(to, h);
  EXPECT_EQ(fromDoc->index.MarkedCount(), 0u);
  EXPECT_EQ(fromDoc->index.Size(), 0u);
  const Query all{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, Layers({74}), 1u << 3};
  EXPECT_THAT(Spatial(from, all), IsEmpty());
  std::sort(vias.begin(), vias.end());
  EXPECT_EQ(Spatial(to, all), vias);
}

// Without removals each cell keeps its objects in the order they were
// placed, whether queries take them in a few at a time or many at once
// (into cells that already hold some, cells of one block spread apart).
TEST_F(SpatialTest, WithoutRemovalsACellKeepsItsObjectsInTheOrderTheyWerePlaced) {
  Handle board = NewBoard();
  std::mt19937 rng(5);
  constexpr int32_t kCell = int32_t{1} << korvex::SpatialIndex::kCellShift;
  // Each via inside one of the 4 x 4 cells of the block at the origin.
  std::vector<std::vector<korvex::Object*>> placed(16);
  auto place = [&](int n) {
    for (int i = 0; i < n; ++i) {
      const int cx = static_cast<int>(rng() % 4), cy = static_cast<int>(rng() % 4);
      const int32_t x = cx * kCell + 30 * kMil + static_cast<int32_t>(rng() % 140) * kMil;
      const int32_t y = cy * kCell + 30 * kMil + static_cast<int32_t>(rng() % 140) * kMil;
      placed[cx * 4 + cy].push_back(korvex::IndexedObject(korvex::ToId(MakeVia(board, x, y, 20 * kMil))));
    }
  };
  auto check = [&](const char* phase) {
    for (int c = 0; c < 16; ++c) {
      const int64_t x = (c / 4) * int64_t{kCell}, y = (c % 4) * int64_t{kCell};
      std::vector<korvex::Object*> visited;
      doc_->index.Query({x, y, x + kCell - 1, y + kCell - 1}, 1u << 3,
                        [&](korvex::Object* o) { visited.push_back(o); });
      ASSERT_EQ(visited, placed[c]) << phase << " cell " << c;
    }
  };
  place(300);  // many at once
  check("taken in by blocks");
  for (int i = 0; i < 20; ++i) {
    place(1);  // one at a time
    check("taken in one by one");
  }
  place(500);
  check("taken in by blocks after the others");
}

}  // namespace
}  // namespace korvex_test
