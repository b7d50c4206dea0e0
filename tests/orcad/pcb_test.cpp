// The design's lists and look-ups, the unit helpers and the track tree.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "maxwriter/max_builder.h"
#include "orcad/orcad_pcb.h"

namespace {
// Copies the bytes into a heap array that the caller owns and can hand over to AddRecord. The
// array does not carry its length, so the size is passed separately.
std::unique_ptr<uint8_t[]> Bytes(const std::vector<uint8_t>& v) {
  auto p = std::make_unique<uint8_t[]>(v.size());
  std::copy(v.begin(), v.end(), p.get());
  return p;
}
}  // namespace

TEST(OrcadPcb, AddRecordStoresByKindAndNamesGoToTheTable) {
  TOrcadPCB pcb;
  auto name = fixture::MaxFileBuilder::NameBody("GND");
  // Both rkName and rkNote append to the one name table, and equal texts are not merged: this GND
  // takes index 0, the next one index 1, and AB below index 2.
  EXPECT_EQ(pcb.AddRecord(Bytes(name), static_cast<int32_t>(name.size()), rkName), nullptr);
  EXPECT_EQ(pcb.AddRecord(Bytes(name), static_cast<int32_t>(name.size()), rkNote), nullptr);
  // A name body without a zero byte yields the whole body, never more.
  std::vector<uint8_t> open = {'A', 'B'};
  pcb.AddRecord(Bytes(open), 2, rkName);
  ASSERT_EQ(pcb.NameCount(), 3);
  EXPECT_EQ(pcb.GetName(0), "GND");
  EXPECT_EQ(pcb.GetName(2), "AB");

  for (int kind = 1; kind <= 27; ++kind) {
    // The body is filled with its own kind number, so the check on Data[7] shows that the last of
    // the eight bytes arrived.
    std::vector<uint8_t> body(8, static_cast<uint8_t>(kind));
    TOrcadRecord* r = pcb.AddRecord(body.data(), 8, static_cast<int16_t>(kind));
    // AddRecord must answer a record exactly when ListOf has a list for the kind. This compares
    // the two with each other, so the kinds without a list are also spelled out after the loop.
    bool stored = pcb.ListOf(kind) != nullptr;
    EXPECT_EQ(r != nullptr, stored) << "kind " << kind;
    if (r) {
      EXPECT_EQ(r->Kind, kind);
      EXPECT_EQ(r->Size, 8);
      EXPECT_EQ(r->Data[7], kind);
    }
  }
  for (int32_t kind : std::initializer_list<int32_t>{rkHeader, rkName, rkNote, rkEndOfFile, rkNoAttribute,
                                                     rkCountAttribute, rkPinAttribute, 27})
    EXPECT_EQ(pcb.ListOf(kind), nullptr) << kind;
  EXPECT_EQ(pcb.Layers.size(), 1u);
  EXPECT_EQ(pcb.ObstacleInstances.size(), 1u);
}

TEST(OrcadPcb, LookupsCountFromOneOrZeroAndAnswerNullOutside) {
  TOrcadPCB pcb;
  EXPECT_EQ(pcb.GetDb(), nullptr);
  for (int i = 0; i < 2; ++i) {
    // The first byte equals the record's position, so Data[0] tells which of the two records a
    // look-up found.
    uint8_t b[4] = {static_cast<uint8_t>(i), 0, 0, 0};
    for (int kind : {rkDb, rkLayer, rkThruCode, rkFootprint, rkPackage, rkComponent, rkNet, rkConnection, rkObstacle,
                     rkText, rkAttribute, rkColor})
      pcb.AddRecord(b, 4, static_cast<int16_t>(kind));
  }
  // Two rkDb records were added; the first one is answered.
  EXPECT_EQ(pcb.GetDb()->Data[0], 0);
  // Numbers from 1.
  EXPECT_EQ(pcb.GetFootprint(0), nullptr);
  EXPECT_EQ(pcb.GetNet(0), nullptr);
  EXPECT_EQ(pcb.GetThruCode(1)->Data[0], 0);
  // Number 2 is position 1, whose first byte is 1.
  EXPECT_EQ(pcb.GetPackage(2)->Data[0], 1);
  EXPECT_EQ(pcb.GetNet(3), nullptr);
  EXPECT_EQ(pcb.GetFootprint(-1), nullptr);
  // Positions from 0.
  EXPECT_EQ(pcb.GetLayer(0)->Data[0], 0);
  EXPECT_EQ(pcb.GetLayer(2), nullptr);
  EXPECT_EQ(pcb.GetLayer(-1), nullptr);
  EXPECT_EQ(pcb.GetComponent(1)->Data[0], 1);
  EXPECT_EQ(pcb.GetConnection(2), nullptr);
  EXPECT_EQ(pcb.GetObstacle(1)->Data[0], 1);
  EXPECT_EQ(pcb.GetText(1)->Data[0], 1);
  EXPECT_EQ(pcb.GetAttribute(0)->Data[0], 0);
  EXPECT_EQ(pcb.GetColor(5), nullptr);
  // A view of a missing record reads zero.
  EXPECT_EQ(TOrcadLayerRec(pcb.GetLayer(9)).LayerType(), 0);
}

TEST(OrcadPcb, GetNameIsCutAndEmptyOutside) {
  TOrcadPCB pcb;
  // No zero byte ends this text, so the 255 characters below come from the length limit alone.
  const std::string longName(300, 'x');
  pcb.AddRecord(reinterpret_cast<const uint8_t*>(longName.data()), 300, rkName);
  EXPECT_EQ(pcb.GetName(0).size(), 255u);
  EXPECT_EQ(pcb.GetName(-1), "");
  EXPECT_EQ(pcb.GetName(1), "");
  EXPECT_EQ(pcb.GetName(INT32_MAX), "");
}

TEST(OrcadPcb, LayerTypeNamesAndColours) {
  // The known types are single bits, yet 3, which is 1 and 2 together, is Unknown: the value is
  // matched whole, not bit by bit.
  const std::pair<int, const char*> names[] = {{1, "Etch"},    {2, "Plane"},   {4, "Documentation"},
                                               {8, "Jumper"},  {16, "Drill"},  {32, "Spare"},
                                               {0, "Unknown"}, {3, "Unknown"}, {-1, "Unknown"}};
  for (auto [type, name] : names) EXPECT_STREQ(LayerTypeName(type), name) << type;
  // The top four bits do not belong to the colour and are masked off.
  EXPECT_EQ(ColorValue(static_cast<int32_t>(0xF0123456u)), 0x00123456);
  EXPECT_TRUE(ColorVisible(0x0FFFFFFF));
  // Bit 28 hides the item, while the 28 bits below it, all set in the line above, do not.
  EXPECT_FALSE(ColorVisible(0x10000000));
  EXPECT_FALSE(ColorVisible(-1));
}

namespace {
TTrackNode* Seg(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, int32_t layer) {
  return TTrackNode::Segment(x1, y1, x2, y2, width, layer);
}
// Inserts and releases the node when it was a duplicate.
bool Add(TTrackTree& tree, TTrackNode* n) {
  // Insert answers the root of the changed subtree, which must be stored back. Added describes the
  // latest Insert, so it is read before another call.
  tree.Root = tree.Insert(n, tree.Root);
  if (!tree.Added) delete n;
  return tree.Added;
}
}  // namespace

TEST(TrackTree, SharedSegmentIsAddedOnceAndWidthOrLayerMakeItNew) {
  // The two numbers become the root segment from (1000, 1000) to (2000, 2000) with width 0 and
  // layer 0, which the last check finds as a duplicate.
  TTrackTree tree(1000, 2000);
  EXPECT_TRUE(Add(tree, Seg(10, 30, 20, 40, 8, 1)));
  EXPECT_FALSE(Add(tree, Seg(10, 30, 20, 40, 8, 1)));
  EXPECT_FALSE(Add(tree, Seg(20, 40, 10, 30, 8, 1)));  // stored the other way round
  EXPECT_TRUE(Add(tree, Seg(10, 30, 20, 40, 9, 1)));
  EXPECT_TRUE(Add(tree, Seg(10, 30, 20, 40, 8, 2)));
  EXPECT_FALSE(Add(tree, Seg(10, 30, 20, 40, 9, 1)));
  // The other diagonal of the same box is another segment, either way round.
  EXPECT_TRUE(Add(tree, Seg(10, 40, 20, 30, 8, 1)));
  EXPECT_FALSE(Add(tree, Seg(20, 30, 10, 40, 8, 1)));
  // Upright segments order their ends by Y.
  EXPECT_TRUE(Add(tree, Seg(5, 9, 5, 1, 8, 1)));
  EXPECT_FALSE(Add(tree, Seg(5, 1, 5, 9, 8, 1)));
  // The root is an ordinary node.
  EXPECT_FALSE(Add(tree, Seg(1000, 1000, 2000, 2000, 0, 0)));
}

TEST(TrackTree, SegmentPutsTheLesserEndFirst) {
  // The ends are swapped as whole points because 7 is greater than 3. Y is not sorted on its own:
  // 9 stays with X 3.
  std::unique_ptr<TTrackNode> n(TTrackNode::Segment(7, 1, 3, 9, 12, 2));
  EXPECT_EQ(std::vector<int32_t>({n->X1, n->Y1, n->X2, n->Y2, n->Width, n->Layer}),
            std::vector<int32_t>({3, 9, 7, 1, 12, 2}));
  // With equal X the lesser Y decides, so (3, 2) comes first.
  n.reset(TTrackNode::Segment(3, 9, 3, 2, 12, 2));
  EXPECT_EQ(std::vector<int32_t>({n->X1, n->Y1, n->X2, n->Y2}), std::vector<int32_t>({3, 2, 3, 9}));
}

TEST(TrackTree, InsertIntoAnEmptySubtreeAnswersTheNode) {
  TTrackTree tree(0, 0);
  TTrackNode* n = Seg(1, 2, 3, 4, 5, 6);
  // The result is not stored in tree.Root, so the node still belongs to the test, which deletes
  // it.
  EXPECT_EQ(tree.Insert(n, nullptr), n);
  EXPECT_TRUE(tree.Added);
  delete n;
}
