// Typed views over record bodies: offsets, short bodies, array bounds.
#include <gtest/gtest.h>

#include <vector>

#include "maxwriter/max_builder.h"
#include "orcad/orcad_format.h"
#include "orcad/orcad_pcb.h"
#include "orcad/orcad_records.h"

using fixture::MaxFileBuilder;

TEST(OrcadBody, ReadsLittleEndianFieldsAndZeroBeyondTheBody) {
  const uint8_t bytes[] = {0x01, 0x02, 0x03, 0x84, 0xFF, 0x7F};
  TOrcadBody b(bytes, 6);
  EXPECT_EQ(b.U8(0), 0x01);
  EXPECT_EQ(b.I16(0), 0x0201);
  // The last byte, 0x84, becomes the top byte and sets the sign bit, so the value is negative.
  EXPECT_EQ(b.I32(0), static_cast<int32_t>(0x84030201u));
  EXPECT_EQ(b.I16(4), 0x7FFF);
  // A field partly beyond the end gets zero for its missing bytes.
  EXPECT_EQ(b.I32(4), 0x7FFF);
  // Offset 6 is the first one past the body.
  EXPECT_EQ(b.I32(6), 0);
  EXPECT_EQ(b.I32(1000), 0);
  // The bytes at -2 and -1 count as zero, and the first two real bytes land in the upper half,
  // giving 0x02010000.
  EXPECT_EQ(b.I32(-2), 0x0201 << 16);
  // A null pointer makes the body empty whatever size comes with it, and a negative size does the
  // same below.
  EXPECT_EQ(TOrcadBody(nullptr, 40).I32(0), 0);
  EXPECT_TRUE(TOrcadBody(bytes, -3).Empty());
}

TEST(OrcadBody, TextStopsAtZeroAndNeverPassesTheBody) {
  std::vector<uint8_t> text = {'A', 'B', 'C'};  // no terminator
  TOrcadBody b(text.data(), 3);
  // The field may be 40 long, but the body ends after 3 bytes; the smaller limit wins. In the next
  // check the field length of 1 is the smaller one.
  EXPECT_EQ(b.Text(0, 40), "ABC");
  EXPECT_EQ(b.Text(1, 1), "B");
  EXPECT_EQ(b.Text(3, 10), "");
  const uint8_t z[] = {'x', 0, 'y'};
  EXPECT_EQ(TOrcadBody(z, 3).Text(0, 3), "x");
  // BodyText treats the whole body as one text and needs no terminator either.
  EXPECT_EQ(BodyText(text.data(), 3), "ABC");
}

TEST(OrcadRecords, FieldsSitAtTheirOffsets) {
  // Neighbouring fields get different values, so a view that reads a wrong offset shows up as a
  // wrong number.
  auto db = MaxFileBuilder::DbBody({.title = "BOARD",
                                    .inchFactor = 0.25,
                                    .userDivisor = 3,
                                    .grids = {1, 2, 3, 4, 5, 6},
                                    .originX = 7,
                                    .originY = 8,
                                    .xMin = -5,
                                    .yMin = -6,
                                    .xMax = 900,
                                    .yMax = 800,
                                    .unitCode = 5,
                                    .legendX = 11,
                                    .legendY = 12,
                                    .planeRules = {21, 22, 23}});
  TOrcadDbRec d(db.data(), static_cast<int32_t>(db.size()));
  EXPECT_EQ(d.BoardTitle(), "BOARD");
  EXPECT_DOUBLE_EQ(d.InchFactor(), 0.25);
  EXPECT_EQ(d.UserDivisor(), 3);
  EXPECT_EQ(d.GridSetting4(), 4);
  EXPECT_EQ(d.GridSetting6(), 6);
  // Grid settings count from 1 to 6; a number outside answers 0 instead of reading the field that
  // follows.
  EXPECT_EQ(d.GridSetting(7), 0);
  EXPECT_EQ(d.OriginY(), 8);
  EXPECT_EQ(d.BoardXMin(), -5);
  EXPECT_EQ(d.BoardYMax(), 800);
  // Unit code 5, set above, counts as metric.
  EXPECT_TRUE(d.IsMetric());
  EXPECT_EQ(d.LegendY(), 12);
  EXPECT_EQ(d.PlaneRuleValue3(), 23);

  auto layer =
      MaxFileBuilder::LayerBody({.type = 2, .opposite = 3, .routingDirection = 4, .rules = {10, 20, 30, 40, 50, 60}});
  TOrcadLayerRec l(layer.data(), 52);
  EXPECT_EQ(l.LayerType(), 2);
  EXPECT_EQ(l.OppositeLayer(), 3);
  EXPECT_EQ(l.RoutingDirection(), 4);
  EXPECT_EQ(l.RuleValue1(), 10);
  EXPECT_EQ(l.RuleValue6(), 60);

  auto comp = MaxFileBuilder::ComponentBody({.x = 100,
                                             .y = -200,
                                             .placeFlags = 0x10,
                                             .sideFlags = 2,
                                             .footprint = 3,
                                             .group = 4,
                                             .cluster = 5,
                                             .rotation = 5400,
                                             .package = 6});
  TOrcadComponentRec c(comp.data(), 60);
  EXPECT_EQ(c.X(), 100);
  EXPECT_EQ(c.Y(), -200);
  // The bottom side comes from the side flags value 2. The next check masks Flags because the same
  // word can carry other bits.
  EXPECT_TRUE(c.IsBottom());
  EXPECT_EQ(c.Flags() & TOrcadComponentRec::BottomSideFlag, TOrcadComponentRec::BottomSideFlag);
  EXPECT_EQ(c.Footprint(), 3);
  EXPECT_EQ(c.Cluster(), 5);
  // The view hands out the stored rotation unchanged; any conversion is left to its user.
  EXPECT_EQ(c.Rotation(), 5400);
  EXPECT_EQ(c.Package(), 6);

  auto text =
      MaxFileBuilder::TextBody({.text = "HELLO", .x = 1, .y = 2, .owner = -3, .layer = 4, .kind = 5, .flags = 0x41});
  TOrcadTextRec t(text.data(), 156);
  EXPECT_EQ(t.String(), "HELLO");
  // Owners can be negative, so the field has to be read as signed. The same holds for MinorId
  // below.
  EXPECT_EQ(t.Owner(), -3);
  EXPECT_EQ(t.TextKind(), 5);
  EXPECT_EQ(t.TextFlags(), 0x41);

  auto attr = MaxFileBuilder::AttributeBody(
      {.kind = 19, .majorKind = 10, .minorKind = 22, .majorId = 7, .minorId = -1, .value = 99});
  TOrcadAttributeRec a(attr.data(), 52);
  EXPECT_EQ(a.AttributeKind(), 19);
  EXPECT_EQ(a.MajorKind(), 10);
  EXPECT_EQ(a.MinorKind(), 22);
  EXPECT_EQ(a.MajorId(), 7);
  EXPECT_EQ(a.MinorId(), -1);
  EXPECT_EQ(a.Value(), 99);
}

TEST(OrcadRecords, ArraysAreBoundedByTheirCountAndTheBody) {
  // No padCount is given here, so the builder writes the number of pads, 2, as the count.
  auto fp = MaxFileBuilder::FootprintBody(
      {.pads = {{.x = 1, .y = 2, .thruCode = 3, .flags = 1}, {.x = 4, .y = 5, .thruCode = 6}}});
  TOrcadFootprintRec f(fp.data(), static_cast<int32_t>(fp.size()));
  EXPECT_EQ(f.PadCount(), 2);
  EXPECT_EQ(f.PadsInBody(), 2);
  EXPECT_EQ(f.Pad(0).ThruCode(), 3);
  EXPECT_EQ(f.Pad(0).Flags(), 1);
  EXPECT_EQ(f.Pad(1).Y(), 5);
  // An index equal to the count, like a negative one, gives an empty view rather than an entry.
  EXPECT_TRUE(f.Pad(2).Empty());
  EXPECT_TRUE(f.Pad(-1).Empty());

  // A count larger than the body: entries beyond it read as zero.
  auto big = MaxFileBuilder::FootprintBody({.pads = {{.x = 9}}, .padCount = 500});
  TOrcadFootprintRec g(big.data(), static_cast<int32_t>(big.size()));
  EXPECT_EQ(g.PadCount(), 500);
  // PadCount repeats the stored number, while PadsInBody tells how many entries the bytes really
  // hold. Code that walks the pads needs the second one to avoid 499 empty entries here.
  EXPECT_EQ(g.PadsInBody(), 1);
  EXPECT_EQ(g.Pad(0).X(), 9);
  EXPECT_TRUE(g.Pad(1).Empty());
  // Fields of an empty view read as zero, so no check is needed before asking for them.
  EXPECT_EQ(g.Pad(499).X(), 0);

  auto thru = MaxFileBuilder::ThruCodeBody(
      {.layers = {{0, {.left = 5, .right = 7, .shape = 2, .rotation = 900}}, {30, {.above = 11}}}});
  TOrcadThruCodeRec tc(thru.data(), 756);
  EXPECT_EQ(tc.Layer(0).Left() + tc.Layer(0).Right(), 12);
  EXPECT_EQ(tc.Layer(0).Shape(), 2);
  EXPECT_EQ(tc.Layer(0).Rotation(), 900);
  EXPECT_EQ(tc.Layer(30).Above(), 11);
  // IsEmpty and Empty differ: layer 1 lies in the body but has no shape, whereas 31 is past the
  // last entry, 30, and has no bytes at all.
  EXPECT_TRUE(tc.Layer(1).IsEmpty());
  EXPECT_TRUE(tc.Layer(31).Empty());
  // A thru code cut short: the last layer entries read as empty shapes.
  EXPECT_TRUE(TOrcadThruCodeRec(thru.data(), 100).Layer(30).IsEmpty());

  auto conn = MaxFileBuilder::ConnectionBody(
      {.net = 4, .vertices = {{.x = 1, .width = 8, .via = 2, .layer = 1, .kind = 4}, {.y = 3}}});
  TOrcadConnectionRec cn(conn.data(), static_cast<int32_t>(conn.size()));
  EXPECT_EQ(cn.VertexCount(), 2);
  EXPECT_EQ(cn.Net(), 4);
  EXPECT_EQ(cn.Vertex(0).Width(), 8);
  EXPECT_EQ(cn.Vertex(0).Via(), 2);
  // Vertices mark an arc centre with kind 4, outline points of obstacles with kind 16, as checked
  // further down. The two codes must not be mixed.
  EXPECT_TRUE(cn.Vertex(0).IsArcCentre());
  EXPECT_EQ(cn.Vertex(1).Y(), 3);
  EXPECT_TRUE(cn.Vertex(2).Empty());

  auto obs = MaxFileBuilder::ObstacleBody({.x1 = 1,
                                           .y2 = 4,
                                           .layer = 3,
                                           .type = 9,
                                           .net = -32767,
                                           .owner = 2,
                                           .points = {{.x = 5, .width = 6, .kind = 16}}});
  TOrcadObstacleRec o(obs.data(), static_cast<int32_t>(obs.size()));
  EXPECT_EQ(o.PointCount(), 1);
  // The negative net number must come back with its sign.
  EXPECT_EQ(o.Net(), -32767);
  EXPECT_EQ(o.Point(0).Width(), 6);
  EXPECT_TRUE(o.Point(0).IsArcCentre());
  EXPECT_TRUE(o.Point(1).Empty());

  auto pk = MaxFileBuilder::PackageBody({.pins = {{.pinType = 4}, {.pinType = 2}}});
  TOrcadPackageRec p(pk.data(), static_cast<int32_t>(pk.size()));
  EXPECT_EQ(p.PinCount(), 2);
  EXPECT_EQ(p.Pin(1).PinType(), 2);
  EXPECT_TRUE(p.Pin(2).Empty());
}

// Widths of vertices and outline points are int32 at offset 8 of the entry:
// 50800 units (20 mil in a 0.01 um board) has both low bytes' sign bit set, so
// a 16-bit read would give -14736. Bytes 10 and 11 belong to the width.
TEST(OrcadRecords, VertexAndPointWidthsAreInt32AtOffsetEight) {
  // A connection has 36 bytes before its vertices, and each vertex takes 20.
  fixture::BodyWriter conn(36 + 20);
  // The vertex count at 34 must be set, or Vertex(0) would lie outside the array. The 1 at entry
  // offset 13 is the layer.
  conn.I16(34, 1).I32(36 + 8, 50800).U8(36 + 13, 1);
  TOrcadConnectionRec cn(conn.Bytes.data(), static_cast<int32_t>(conn.Bytes.size()));
  EXPECT_EQ(cn.Vertex(0).Width(), 50800);
  EXPECT_EQ(cn.Vertex(0).Layer(), 1);

  // Point widths: 480 at offset 8 and nothing at 10, as Layout writes them.
  fixture::BodyWriter obs(52 + 3 * 20);
  // Offsets 16 and 20 hold the far corner of the bounding rectangle, with the near corner at zero,
  // so the shape measures 2000 by 1000. Its own width, 360, is at 24 and the point count at 46.
  obs.I32(16, 2000).I32(20, 1000).I32(24, 360).I16(46, 3);
  obs.I32(52 + 8, 480);
  obs.I32(72 + 8, 0);
  obs.I32(92 + 8, 135000);  // a stale value wider than the whole shape
  TOrcadObstacleRec o(obs.Bytes.data(), static_cast<int32_t>(obs.Bytes.size()));
  EXPECT_EQ(o.Point(0).Width(), 480);
  // A point's own width wins over the shape's 360 as long as it is positive and fits the
  // rectangle; 480 does.
  EXPECT_EQ(o.WidthAt(o.Point(0)), 480);
  EXPECT_EQ(o.WidthAt(o.Point(1)), 360);  // no width of its own: the shape's
  EXPECT_EQ(o.Point(2).Width(), 135000);
  // 135000 exceeds the 2000 by 1000 rectangle, so WidthAt falls back to 360, although Width still
  // answers the stored number.
  EXPECT_EQ(o.WidthAt(o.Point(2)), 360);
  // Without a bounding rectangle any positive point width is taken.
  obs.I32(16, 0).I32(20, 0);
  TOrcadObstacleRec unbounded(obs.Bytes.data(), static_cast<int32_t>(obs.Bytes.size()));
  EXPECT_EQ(unbounded.WidthAt(unbounded.Point(2)), 135000);
  // A negative width is none.
  obs.I32(52 + 8, -5);
  // The view refers to the writer's bytes and keeps no copy, so it sees the -5 written after it
  // was made.
  EXPECT_EQ(unbounded.WidthAt(unbounded.Point(0)), 360);
}

TEST(OrcadRecords, SlotWritesBeyondAShortBodyAreSkipped) {
  std::vector<uint8_t> body(6, 0xEE);
  // The low byte goes first, and offsets 0 to 3 fit the six bytes.
  PutBodyI32(body.data(), 6, 0, 0x01020304);
  PutBodyI32(body.data(), 6, 4, 7);  // would end at 8: skipped
  // A write that does not fit is dropped whole: bytes 4 and 5 keep their 0xEE, and nothing is
  // stored at byte 0 for offset -1.
  PutBodyI32(body.data(), 6, -1, 7);
  EXPECT_EQ(body, (std::vector<uint8_t>{4, 3, 2, 1, 0xEE, 0xEE}));
}

// One row of the size table: a kind, the body its counts are read from, and the size that must
// result.
struct SizeCase {
  int32_t kind;
  // Stays empty for kinds whose size is fixed.
  std::vector<uint8_t> body;
  // -1 stands for a kind that has no expected size.
  int32_t expected;
};

TEST(OrcadFormat, ExpectedSizesFixedAndComputed) {
  // The builders get a count but no entries, so the size must follow from the count and not from
  // the bytes present. Five vertices give 36 + 5 * 20 = 136, and one obstacle point gives 52 + 20
  // = 72.
  const SizeCase cases[] = {
      {rkHeader, {}, 44},
      {rkDb, {}, 1054},
      {rkLayer, {}, 52},
      {rkError, {}, 40},
      {rkFootprint, MaxFileBuilder::FootprintBody({.padCount = 3}), 112},
      {rkPackage, MaxFileBuilder::PackageBody({.pinCount = 2}), 64},
      {rkConnection, MaxFileBuilder::ConnectionBody({.vertexCount = 5}), 136},
      {rkObstacle, MaxFileBuilder::ObstacleBody({.pointCount = 1}), 72},
      {rkName, {}, -1},
      {rkEndOfFile, {}, -1},
      {27, {}, -1},
  };
  for (const SizeCase& c : cases)
    EXPECT_EQ(ExpectedBodySize(c.kind, c.body.data(), static_cast<int32_t>(c.body.size())), c.expected)
        << "kind " << c.kind;
  // An error record may have 40 or 52 bytes. These are two exact sizes and not a range, so 44 is
  // refused.
  EXPECT_TRUE(BodySizeMatches(rkError, nullptr, 40));
  EXPECT_TRUE(BodySizeMatches(rkError, nullptr, 52));
  EXPECT_FALSE(BodySizeMatches(rkError, nullptr, 44));
  // Without an expected size there is nothing to compare, so a name of any length matches.
  EXPECT_TRUE(BodySizeMatches(rkName, nullptr, 7));
}

TEST(OrcadFormat, KindNames) {
  EXPECT_STREQ(OrcadKindName(0), "IO Error Kind");
  EXPECT_STREQ(OrcadKindName(20), "End Of File Kind");
  EXPECT_STREQ(OrcadKindName(26), "Obstacle Instance Kind");
  // Names exist for kinds 0 to 26. Outside that range the answer is an empty string, not null, so
  // it can be printed directly.
  EXPECT_STREQ(OrcadKindName(27), "");
  EXPECT_STREQ(OrcadKindName(-1), "");
}
