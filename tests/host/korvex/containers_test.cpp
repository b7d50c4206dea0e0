// Containers own what is added to them and give it up when it moves;
// iterators visit exactly a container's objects of one kind.
#include <algorithm>

#include "korvex_fixture.h"

namespace korvex_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

class ContainersTest : public EditorTest {};

TEST_F(ContainersTest, IteratorsVisitExactlyOneKindInInsertionOrder) {
  Handle board = NewBoard();
  Handle t1 = MakeTrack(board, 1, 0, 0, 10, 0);
  Handle v1 = MakeVia(board, 5, 5);
  Handle t2 = MakeTrack(board, 32, 0, 0, 0, 10);
  Handle unplaced = MakeTrack(nullptr, 1, 0, 0, 1, 1);
  Handle n1 = MakeNet(board, "A");
  Handle n2 = MakeNet(board, "B");
  EXPECT_THAT(Iterate(board, 4), ElementsAre(t1, t2));
  EXPECT_THAT(Iterate(board, 3), ElementsAre(v1));
  EXPECT_THAT(Iterate(board, 8), ElementsAre(n1, n2));
  EXPECT_THAT(Iterate(board, 1), IsEmpty());
  EXPECT_EQ(Iterate(board, 14).size(), 8u);  // the default rules
  EXPECT_THAT(Iterate(board, 13), IsEmpty());
  (void)unplaced;
  // Iterating a container that is no container, or a kind that is none.
  EXPECT_EQ(PcbApi_CreateIterator(t1, 4, 0, 0), nullptr);
  EXPECT_EQ(PcbApi_CreateIterator(board, 0, 0, 0), nullptr);
  EXPECT_EQ(PcbApi_CreateIterator(board, 30, 0, 0), nullptr);
  EXPECT_EQ(PcbApi_CreateIterator(nullptr, 4, 0, 0), nullptr);
}

TEST_F(ContainersTest, BoardIterationIncludesComponentMembersAndComponentIterationOnlyItsOwn) {
  Handle board = NewBoard();
  Handle free = MakePad(board, 0, 0, "F");
  Handle c = PcbApi_CreateObject(9);
  Handle p1 = MakePad(c, 10, 0, "1");
  Handle p2 = MakePad(c, 20, 0, "2");
  Handle ct = MakeTrack(c, 33, 0, 0, 5, 5);
  ASSERT_EQ(PcbApi_AddObjectToContainer(board, c), 0);
  EXPECT_THAT(Iterate(c, 2), ElementsAre(p1, p2));
  EXPECT_THAT(Iterate(c, 4), ElementsAre(ct));
  EXPECT_THAT(Iterate(c, 5), IsEmpty());  // the designator and comment are not members
  EXPECT_THAT(Iterate(board, 2), ElementsAre(free, p1, p2));
  EXPECT_THAT(Iterate(board, 9), ElementsAre(c));
  PadData d;
  ExchangePad(kRead, p1, d);
  EXPECT_EQ(d.component, c);
  ExchangePad(kRead, free, d);
  EXPECT_EQ(d.component, nullptr);
}

TEST_F(ContainersTest, AddingMovesBetweenContainersOfTheSameRole) {
  Handle a = NewBoard("a");
  korvex::Document* docA = doc_;
  Handle b = NewBoard("b");
  Handle t = MakeTrack(a, 1, 0, 0, 10, 10);
  ASSERT_EQ(PcbApi_AddObjectToContainer(b, t), 0);
  EXPECT_THAT(Iterate(a, 4), IsEmpty());
  EXPECT_THAT(Iterate(b, 4), ElementsAre(t));
  // Board to component and back.
  Handle c1 = PcbApi_CreateObject(9);
  Handle c2 = PcbApi_CreateObject(9);
  PcbApi_AddObjectToContainer(a, c1);
  ASSERT_EQ(PcbApi_AddObjectToContainer(c1, t), 0);
  EXPECT_THAT(Iterate(b, 4), IsEmpty());
  EXPECT_THAT(Iterate(a, 4), ElementsAre(t));  // through its component
  ASSERT_EQ(PcbApi_AddObjectToContainer(c2, t), 0);
  EXPECT_THAT(Iterate(c1, 4), IsEmpty());
  EXPECT_THAT(Iterate(c2, 4), ElementsAre(t));
  EXPECT_THAT(Iterate(a, 4), IsEmpty());  // c2 is on no board
  // Adding twice to the same container keeps one entry.
  ASSERT_EQ(PcbApi_AddObjectToContainer(c2, t), 0);
  EXPECT_THAT(Iterate(c2, 4), ElementsAre(t));
  // Wrong containers: a net in a component, a component in a component,
  // a designator text anywhere, an object into itself.
  Handle net = MakeNet(a, "N");
  EXPECT_NE(PcbApi_AddObjectToContainer(c1, net), 0);
  EXPECT_NE(PcbApi_AddObjectToContainer(c1, c2), 0);
  EXPECT_NE(PcbApi_AddObjectToContainer(net, c1), 0);
  ComponentData cd;
  ExchangeComponent(kRead, c1, cd);
  EXPECT_NE(PcbApi_AddObjectToContainer(a, cd.nameText), 0);
  EXPECT_NE(PcbApi_AddObjectToContainer(c1, c1), 0);
  (void)docA;
}

TEST_F(ContainersTest, NetMembershipIsKeptBesideThePlacement) {
  Handle board = NewBoard();
  Handle gnd = MakeNet(board, "GND");
  Handle vcc = MakeNet(board, "VCC");
  Handle t = MakeTrack(board, 1, 0, 0, 10, 10);
  Handle floating = MakeTrack(nullptr, 1, 0, 0, 10, 10);  // a track on no board
  ASSERT_EQ(PcbApi_AddObjectToContainer(gnd, t), 0);
  ASSERT_EQ(PcbApi_AddObjectToContainer(gnd, floating), 0);
  EXPECT_THAT(Iterate(gnd, 4), ElementsAre(t, floating));
  EXPECT_THAT(Iterate(board, 4), ElementsAre(t));  // still on the board
  TrackData d;
  ExchangeTrack(kRead, t, d);
  EXPECT_EQ(d.net, gnd);
  // Another net takes it over; writing the Net field does the same.
  ASSERT_EQ(PcbApi_AddObjectToContainer(vcc, t), 0);
  EXPECT_THAT(Iterate(gnd, 4), ElementsAre(floating));
  d.net = gnd;
  ExchangeTrack(kWrite, t, d);
  EXPECT_THAT(Iterate(vcc, 4), IsEmpty());
  EXPECT_THAT(Iterate(gnd, 4), ElementsAre(floating, t));
  // Out of the net, still on the board.
  ASSERT_EQ(PcbApi_DeleteObjectFromContainer(gnd, t), 0);
  ExchangeTrack(kRead, t, d);
  EXPECT_EQ(d.net, nullptr);
  EXPECT_THAT(Iterate(board, 4), ElementsAre(t));
  // Destroying the net frees the member that lived nowhere else.
  size_t before = korvex::LiveObjectCount();
  ASSERT_EQ(PcbApi_DestroyObject(gnd), 0);
  EXPECT_EQ(PcbApi_GetObjectIdFromObjectHandle(floating), 0);
  EXPECT_EQ(korvex::LiveObjectCount(), before - 2);
}

TEST_F(ContainersTest, DeleteAndDestroyTakeObjectsOutSafely) {
  Handle board = NewBoard();
  Handle t = MakeTrack(board, 1, 0, 0, 10, 10);
  EXPECT_NE(PcbApi_DeleteObjectFromContainer(board, MakeTrack(nullptr, 1, 0, 0, 1, 1)), 0);
  ASSERT_EQ(PcbApi_DeleteObjectFromContainer(board, t), 0);
  EXPECT_THAT(Iterate(board, 4), IsEmpty());
  EXPECT_EQ(PcbApi_GetObjectIdFromObjectHandle(t), 4);  // taken out, not freed
  ASSERT_EQ(PcbApi_AddObjectToContainer(board, t), 0);
  ASSERT_EQ(PcbApi_DestroyObject(t), 0);  // freed while on the board
  EXPECT_THAT(Iterate(board, 4), IsEmpty());

  // A component takes its members and its two texts with it.
  Handle c = PcbApi_CreateObject(9);
  MakePad(c, 0, 0);
  MakeTrack(c, 33, 0, 0, 1, 1);
  PcbApi_AddObjectToContainer(board, c);
  ComponentData cd;
  ExchangeComponent(kRead, c, cd);
  EXPECT_NE(PcbApi_DestroyObject(cd.nameText), 0);  // it belongs to the component
  size_t before = korvex::LiveObjectCount();
  ASSERT_EQ(PcbApi_DestroyObject(c), 0);
  EXPECT_EQ(korvex::LiveObjectCount(), before - 5);
  EXPECT_THAT(Iterate(board, 2), IsEmpty());
  EXPECT_EQ(PcbApi_GetObjectIdFromObjectHandle(cd.commentText), 0);
}

TEST_F(ContainersTest, IteratorSurvivesMovesAndDestructionDuringTheLoop) {
  // The library import moves every member of a component while it iterates.
  Handle board = NewBoard();
  Handle c = PcbApi_CreateObject(9);
  std::vector<Handle> pads;
  for (int i = 0; i < 5; ++i) pads.push_back(MakePad(c, i * 100, 0, std::to_string(i)));
  Handle it = PcbApi_CreateIterator(c, 2, 0, 0);
  std::vector<Handle> seen;
  for (Handle o = PcbApi_GetFirstObject(it); o; o = PcbApi_GetNextObject(it)) {
    seen.push_back(o);
    PcbApi_AddObjectToContainer(board, o);
    if (o == pads[1]) PcbApi_DestroyObject(pads[2]);  // one ahead of the loop
  }
  PcbApi_DestroyIterator(it);
  EXPECT_THAT(seen, ElementsAre(pads[0], pads[1], pads[3], pads[4]));
  EXPECT_THAT(Iterate(board, 2), ElementsAre(pads[0], pads[1], pads[3], pads[4]));
  EXPECT_THAT(Iterate(c, 2), IsEmpty());
}

TEST_F(ContainersTest, ClosingADocumentFreesWhatItHolds) {
  Handle board = NewBoard();
  Handle t = MakeTrack(board, 1, 0, 0, 1, 1);
  Handle c = PcbApi_CreateObject(9);
  Handle p = MakePad(c, 0, 0);
  PcbApi_AddObjectToContainer(board, c);
  Handle n = MakeNet(board, "N");
  Handle it = PcbApi_CreateIterator(board, 4, 0, 0);
  korvex::CloseDocument(doc_);
  for (Handle h : {t, c, p, n}) EXPECT_EQ(PcbApi_GetObjectIdFromObjectHandle(h), 0);
  EXPECT_EQ(PcbApi_GetFirstObject(it), nullptr);
  EXPECT_EQ(korvex::DocumentOfBoard(board), nullptr);
  EXPECT_EQ(PcbApi_GetCurrentBoardHandle(), nullptr);
  TrackData d;
  EXPECT_NE(PcbApi_QueryBoard(kRead, board, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr),
            0);
  EXPECT_NE(PcbApi_AddObjectToContainer(board, MakeTrack(nullptr, 1, 0, 0, 1, 1)), 0);
  PcbApi_DestroyIterator(it);
  (void)d;
}

TEST_F(ContainersTest, PlacementWriteMovesAndRotatesMembers) {
  Handle board = NewBoard();
  Handle c = PcbApi_CreateObject(9);
  Handle pad = MakePad(c, 100 * kMil, 0, "1");
  Handle track = MakeTrack(c, 33, 0, 0, 100 * kMil, 50 * kMil);
  Handle arc = MakeArc(c, 33, 0, 0, 10 * kMil, 0, 90);
  PcbApi_AddObjectToContainer(board, c);
  ComponentData cd;
  ExchangeComponent(kRead, c, cd);
  // A plain write only moves the reference point.
  cd.x = 7;
  ExchangeComponent(kWrite, c, cd);
  PadData p;
  ExchangePad(kRead, pad, p);
  EXPECT_EQ(p.x, 100 * kMil);
  // The placement write moves and turns the members: by (1000, 2000) mil, 90 degrees.
  cd.x = 1000 * kMil + 7, cd.y = 2000 * kMil, cd.rotation = 90;
  ASSERT_EQ(ExchangeComponent(kWriteAll, c, cd), 0);
  ExchangePad(kRead, pad, p);
  EXPECT_EQ(p.x, 1000 * kMil + 7);
  EXPECT_EQ(p.y, 2100 * kMil - 7);
  EXPECT_EQ(p.rotation, 90.0);
  TrackData t;
  ExchangeTrack(kRead, track, t);
  EXPECT_EQ(std::tie(t.x, t.y), std::make_tuple(1000 * kMil + 7, 2000 * kMil - 7));
  EXPECT_EQ(std::tie(t.x2, t.y2), std::make_tuple(1000 * kMil + 7 - 50 * kMil, 2100 * kMil - 7));
  ArcData a;
  ExchangeArc(kRead, arc, a);
  EXPECT_EQ(a.start, 90.0);
  EXPECT_EQ(a.end, 180.0);
  TextData name;
  ExchangeText(kRead, cd.nameText, name);
  EXPECT_EQ(std::tie(name.x, name.y), std::make_tuple(1000 * kMil + 7, 2000 * kMil - 7));
  // The spatial index follows: the pad is found at its new place only.
  Handle it =
      PcbApi_CreateSpatialIterator(board, 990 * kMil, 2090 * kMil, 1010 * kMil, 2110 * kMil, Layers({74}), 1u << 2);
  uint8_t kind = 2;
  EXPECT_EQ(PcbApi_GetFirstSpatialObject(it, &kind), pad);
  PcbApi_DestroySpatialIterator(it);
  it = PcbApi_CreateSpatialIterator(board, 90 * kMil, -10 * kMil, 110 * kMil, 10 * kMil, Layers({74}), 1u << 2);
  EXPECT_EQ(PcbApi_GetFirstSpatialObject(it, &kind), nullptr);
  PcbApi_DestroySpatialIterator(it);
}

TEST_F(ContainersTest, ClassMembers) {
  Handle cls = PcbApi_CreateClassObjectEx(1);
  ShortString m;
  EXPECT_EQ(PcbApi_GetMemberFromClassAt(cls, 0, &m), 1);
  for (const char* name : {"U1", "U2", "R7"}) {
    ShortString s(name);
    ASSERT_EQ(PcbApi_AddMemberToClass(cls, &s), 0);
  }
  std::vector<std::string> got;
  for (int32_t i = 0; PcbApi_GetMemberFromClassAt(cls, i, &m) == 0; ++i) got.push_back(m.Str());
  EXPECT_THAT(got, ElementsAre("U1", "U2", "R7"));
  EXPECT_EQ(PcbApi_GetMemberFromClassAt(cls, -1, &m), 1);
  ASSERT_EQ(PcbApi_RemoveAllMembersFromClass(cls), 0);
  EXPECT_EQ(PcbApi_GetMemberFromClassAt(cls, 0, &m), 1);
  // Not a class: the answers of a missing member list.
  Handle net = MakeNet(nullptr, "N");
  EXPECT_EQ(PcbApi_GetMemberFromClassAt(net, 0, &m), 1);
  EXPECT_EQ(PcbApi_AddMemberToClass(net, &m), 1);
  EXPECT_EQ(PcbApi_RemoveAllMembersFromClass(nullptr), 1);
}

}  // namespace
}  // namespace korvex_test
