// Objects written through the exchange functions come back whole; bad
// handles, bad modes and oversize values are refused or cut, never trusted.
#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "common/sanitizers.h"
#include "host/korvex/model.h"
#include "korvex_fixture.h"

namespace korvex_test {
namespace {

// Adds nothing to the shared fixture; it only gives these tests a suite name of their own. A round
// trip here writes in kWrite mode and then reads in kRead mode, usually into a second struct or
// into variables reset in between, so that a read that stored nothing cannot pass on leftover
// values.
class ObjectsTest : public EditorTest {};

TEST_F(ObjectsTest, TrackRoundTripKeepsEveryField) {
  Handle board = NewBoard();
  Handle net = MakeNet(board, "GND");
  Handle poly = PcbApi_CreateObject(10);
  Handle h = PcbApi_CreateObject(4);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(PcbApi_GetObjectIdFromObjectHandle(h), 4);
  // Each field that is set has a value of its own, so two fields swapped on the way in or out show
  // up as a mismatch. Some coordinates and extras are negative, to catch a lost sign.
  TrackData w{0x1234, 0x4321, 32, net, 7, nullptr, -5, 6, 700000, -800000, 90000, poly, 11, -12};
  ASSERT_EQ(ExchangeTrack(kWrite, h, w), 0);
  TrackData r;
  ASSERT_EQ(ExchangeTrack(kRead, h, r), 0);
  EXPECT_EQ(r.flags, 0x1234);
  EXPECT_EQ(r.stateWord, 0x4321);
  EXPECT_EQ(r.layer, 32);
  EXPECT_EQ(r.net, net);
  EXPECT_EQ(r.stateByte, 7);
  EXPECT_EQ(r.component, nullptr);
  EXPECT_EQ(r.x, -5);
  EXPECT_EQ(r.y, 6);
  EXPECT_EQ(r.x2, 700000);
  EXPECT_EQ(r.y2, -800000);
  EXPECT_EQ(r.width, 90000);
  EXPECT_EQ(r.polygon, poly);
  EXPECT_EQ(r.extra1, 11);
  EXPECT_EQ(r.extra2, -12);
  // 0x5a and 0xa5 are complements: no bit is the same in both. Both are written before either is
  // read, so if the two calls shared storage, the first value would come back with every bit
  // wrong.
  uint8_t bits = 0x5a;
  ASSERT_EQ(PcbApi_GetObjectBitField2(kWrite, h, &bits), 0);
  bits = 0xa5;
  ASSERT_EQ(PcbApi_GetObjectBitField3(kWrite, h, &bits), 0);
  uint8_t b2 = 0, b3 = 0;
  PcbApi_GetObjectBitField2(kRead, h, &b2);
  PcbApi_GetObjectBitField3(kRead, h, &b3);
  EXPECT_EQ(b2, 0x5a);
  EXPECT_EQ(b3, 0xa5);
  PcbApi_DestroyObject(h);
  PcbApi_DestroyObject(poly);
}

TEST_F(ObjectsTest, ArcViaFillRoundTrip) {
  Handle a = PcbApi_CreateObject(1);
  ArcData aw{1, 2, 5, nullptr, 3, nullptr, 100, 200, 3000, -90.5, 450.25, 77, nullptr};
  ASSERT_EQ(ExchangeArc(kWrite, a, aw), 0);
  ArcData ar;
  ASSERT_EQ(ExchangeArc(kRead, a, ar), 0);
  EXPECT_EQ(std::tie(ar.flags, ar.stateWord, ar.layer, ar.stateByte, ar.x, ar.y, ar.radius, ar.width),
            std::tie(aw.flags, aw.stateWord, aw.layer, aw.stateByte, aw.x, aw.y, aw.radius, aw.width));
  EXPECT_EQ(ar.start, -90.5);
  EXPECT_EQ(ar.end, 450.25);

  Handle v = PcbApi_CreateObject(3);
  ViaData vw{9, 8, 74, nullptr, 1, nullptr, -1000, 2000, 44, 22, 3, 4};
  ASSERT_EQ(ExchangeVia(kWrite, v, vw), 0);
  ViaData vr;
  ASSERT_EQ(ExchangeVia(kRead, v, vr), 0);
  EXPECT_EQ(std::tie(vr.flags, vr.stateWord, vr.layer, vr.stateByte, vr.x, vr.y, vr.size, vr.hole, vr.b1, vr.b2),
            std::tie(vw.flags, vw.stateWord, vw.layer, vw.stateByte, vw.x, vw.y, vw.size, vw.hole, vw.b1, vw.b2));

  Handle f = PcbApi_CreateObject(6);
  uint16_t fl = 3, sw = 4;
  uint8_t layer = 33, sb = 5;
  Handle net = nullptr, comp = nullptr, poly = nullptr;
  int32_t x = 1, y = 2, x2 = 30, y2 = 40;
  double rot = 33.5;
  ASSERT_EQ(PcbApi_QueryFill(kWrite, f, &fl, &sw, &layer, &net, &sb, &comp, &x, &y, &x2, &y2, &poly, &rot), 0);
  fl = sw = 0, layer = sb = 0, x = y = x2 = y2 = 0, rot = 0;
  ASSERT_EQ(PcbApi_QueryFill(kRead, f, &fl, &sw, &layer, &net, &sb, &comp, &x, &y, &x2, &y2, &poly, &rot), 0);
  EXPECT_EQ(std::tie(fl, sw, layer, sb, x, y, x2, y2), std::make_tuple(3, 4, 33, 5, 1, 2, 30, 40));
  EXPECT_EQ(rot, 33.5);
  for (Handle h : {a, v, f}) EXPECT_EQ(PcbApi_DestroyObject(h), 0);
}

TEST_F(ObjectsTest, PadRoundTripCutsNameToTwentyAndKeepsPerLayerStack) {
  Handle p = PcbApi_CreateObject(2);
  PadData w;
  ASSERT_EQ(ExchangePad(kRead, p, w), 0);
  EXPECT_EQ(w.layer, 74);  // a new pad is a through pad
  // The list is positional: 10, 20 is the place, then come three size pairs (30, 40), (50, 60) and
  // (70, 80), the hole 90 and the shapes 1, 2, 4. The {} holds the place of the name, which Assign
  // fills next.
  w = PadData{1, 2, 1, nullptr, 3, nullptr, 10, 20, 30, 40, 50, 60, 70, 80, 90, 1, 2, 4, {}, 5, 1, 45.0};
  // Twenty-six letters go in and the first twenty, A to T, come back. The cut is silent: the write
  // still returns 0.
  w.name.Assign("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  ASSERT_EQ(ExchangePad(kWrite, p, w), 0);
  PadData r;
  ASSERT_EQ(ExchangePad(kRead, p, r), 0);
  EXPECT_EQ(r.name.Str(), "ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(std::tie(r.x, r.y, r.tx, r.ty, r.mx, r.my, r.bx, r.by, r.hole),
            std::make_tuple(10, 20, 30, 40, 50, 60, 70, 80, 90));
  EXPECT_EQ(std::tie(r.ts, r.ms, r.bs, r.pinType, r.padFlag), std::make_tuple(1, 2, 4, 5, 1));
  EXPECT_EQ(r.rotation, 45.0);

  // The mode is written before the loops, which then expect each of the layers 1 to 32 to hold a
  // size and shape of its own instead of the three pairs written above.
  uint8_t mode = 2;
  ASSERT_EQ(PcbApi_QueryPadStackMode(kWrite, p, &mode), 0);
  for (uint8_t l = 1; l <= 32; ++l) {
    // The shape runs through 0 to 4 and the sizes grow with the layer, so adjacent layers differ
    // in all three values: layer 5 gets shape 0 and size 500 by 1000, layer 6 gets shape 1 and 600
    // by 1200. A layer index that is off by one cannot pass.
    ASSERT_EQ(PcbApi_SetPadShapeOnLayer(p, l, static_cast<uint8_t>(l % 5)), 0);
    ASSERT_EQ(PcbApi_SetPadSizeOnLayer(p, l, l * 100, l * 200), 0);
  }
  // Reading waits until all 32 layers are written, so a layer that overwrote another one's entry
  // is noticed.
  for (uint8_t l = 1; l <= 32; ++l) {
    // No layer was given -1 or 99, so a query that returns 0 without storing its result fails the
    // checks.
    int32_t xs = -1, ys = -1;
    uint8_t shape = 99;
    ASSERT_EQ(PcbApi_QueryPadOrViaSizeOnLayer(p, l, &xs, &ys), 0);
    ASSERT_EQ(PcbApi_QueryPadOrViaShapeOnLayer(p, l, &shape), 0);
    EXPECT_EQ(xs, l * 100);
    EXPECT_EQ(ys, l * 200);
    EXPECT_EQ(shape, l % 5);
  }
  EXPECT_NE(PcbApi_SetPadSizeOnLayer(p, 83, 1, 1), 0);
  EXPECT_NE(PcbApi_QueryPadOrViaSizeOnLayer(p, 200, nullptr, nullptr), 0);
}

TEST_F(ObjectsTest, PadSizeOnLayerFollowsTheStack) {
  Handle p = MakePad(nullptr, 0, 0, "1", 74, 1, 60 * kMil);
  PadData d;
  ExchangePad(kRead, p, d);
  d.tx = 10, d.ty = 11, d.mx = 20, d.my = 21, d.bx = 30, d.by = 31;
  ExchangePad(kWrite, p, d);
  struct Case {
    uint8_t layer;
    int32_t x, y;
  } cases[] = {{1, 10, 11}, {2, 20, 21}, {39, 20, 21}, {32, 30, 31}, {33, 0, 0}};
  for (auto c : cases) {
    int32_t x = -1, y = -1;
    ASSERT_EQ(PcbApi_QueryPadOrViaSizeOnLayer(p, c.layer, &x, &y), 0) << int(c.layer);
    EXPECT_EQ(x, c.x) << int(c.layer);
    EXPECT_EQ(y, c.y) << int(c.layer);
  }
  // A surface pad has copper on its own layer only.
  Handle smd = MakePad(nullptr, 0, 0, "2", 32, 2, 40 * kMil);
  int32_t x = -1, y = -1;
  PcbApi_QueryPadOrViaSizeOnLayer(smd, 32, &x, &y);
  EXPECT_EQ(x, 40 * kMil);
  PcbApi_QueryPadOrViaSizeOnLayer(smd, 1, &x, &y);
  EXPECT_EQ(x, 0);
}

TEST_F(ObjectsTest, TextIsCutTo254Characters) {
  Handle t = PcbApi_CreateObject(5);
  TextData w;
  ExchangeText(kRead, t, w);
  EXPECT_EQ(w.layer, 33);
  w.text.Assign(std::string(255, 'x'));
  w.x = 5, w.y = 6, w.height = 700, w.textValue = 8, w.rotation = 90, w.textFlag = 1, w.width = 9, w.extra1 = 10,
  w.extra2 = 11;
  ASSERT_EQ(ExchangeText(kWrite, t, w), 0);
  TextData r;
  ExchangeText(kRead, t, r);
  EXPECT_EQ(r.text.Length, 254);
  EXPECT_EQ(std::tie(r.x, r.y, r.height, r.textValue, r.textFlag, r.width, r.extra1, r.extra2),
            std::make_tuple(5, 6, 700, 8, 1, 9, 10, 11));
  EXPECT_EQ(r.rotation, 90.0);
}

TEST_F(ObjectsTest, PolygonSegmentsAreKeptVerbatimAndBounded) {
  Handle p = PcbApi_CreateObject(10);
  uint16_t fl = 0, sw = 0;
  uint8_t layer = 1, sb = 0, o2 = 2, o3 = 3, tf = 1, hs = 2, o5 = 5, o1 = 1;
  Handle net = nullptr;
  int32_t h1 = 200000, h2 = 100000, v3 = 7, count = 3;
  std::array<tarsel::PolygonSegment, 502> seg{};
  for (int i = 0; i < 502; ++i) {
    seg[i].Kind = 0;
    seg[i].X = i * 1000;
    seg[i].Y = -i * 1000;
    std::memset(seg[i].Rest, i & 0xff, sizeof seg[i].Rest);
  }
  ASSERT_EQ(PcbApi_QueryPolygon(kWrite, p, &fl, &sw, &layer, &net, &sb, &o2, &o3, &tf, &h1, &h2, &hs, &o5, &v3, &o1,
                                &count, seg.data()),
            0);
  std::array<tarsel::PolygonSegment, 501> back{};
  int32_t rc = 0;
  o2 = o3 = tf = hs = o5 = o1 = 0, h1 = h2 = v3 = 0;
  ASSERT_EQ(PcbApi_QueryPolygon(kRead, p, &fl, &sw, &layer, &net, &sb, &o2, &o3, &tf, &h1, &h2, &hs, &o5, &v3, &o1, &rc,
                                back.data()),
            0);
  EXPECT_EQ(rc, 3);
  EXPECT_EQ(std::tie(o1, o2, o3, tf, hs, o5, h1, h2, v3), std::make_tuple(1, 2, 3, 1, 2, 5, 200000, 100000, 7));
  EXPECT_EQ(std::memcmp(back.data(), seg.data(), 3 * sizeof(tarsel::PolygonSegment)), 0);

  // More than 501 vertices: the outline keeps 501 and the write says it failed.
  count = 502;
  EXPECT_NE(PcbApi_QueryPolygon(kWrite, p, &fl, &sw, &layer, &net, &sb, &o2, &o3, &tf, &h1, &h2, &hs, &o5, &v3, &o1,
                                &count, seg.data()),
            0);
  PcbApi_QueryPolygon(kRead, p, &fl, &sw, &layer, &net, &sb, &o2, &o3, &tf, &h1, &h2, &hs, &o5, &v3, &o1, &rc,
                      back.data());
  EXPECT_EQ(rc, 501);
  count = -4;
  EXPECT_NE(PcbApi_QueryPolygon(kWrite, p, &fl, &sw, &layer, &net, &sb, &o2, &o3, &tf, &h1, &h2, &hs, &o5, &v3, &o1,
                                &count, seg.data()),
            0);
  PcbApi_QueryPolygon(kRead, p, &fl, &sw, &layer, &net, &sb, &o2, &o3, &tf, &h1, &h2, &hs, &o5, &v3, &o1, &rc,
                      back.data());
  EXPECT_EQ(rc, 0);
}

TEST_F(ObjectsTest, GroupObjectsRoundTrip) {
  Handle c = PcbApi_CreateObject(9);
  ComponentData w;
  ASSERT_EQ(ExchangeComponent(kRead, c, w), 0);
  ASSERT_NE(w.nameText, nullptr);
  ASSERT_NE(w.commentText, nullptr);
  EXPECT_EQ(PcbApi_GetObjectIdFromObjectHandle(w.nameText), 5);
  Handle nameText = w.nameText;
  w.flags = 1, w.stateWord = 2, w.layer = 32, w.stateByte = 3, w.option1 = 4, w.option2 = 5;
  w.x = 60, w.y = 70, w.value = 8, w.rotation = 270, w.extraByte1 = 9;
  w.pattern.Assign(std::string(255, 'p'));
  w.nameText = nullptr;  // the texts belong to the component and stay
  ASSERT_EQ(ExchangeComponent(kWrite, c, w), 0);
  ComponentData r;
  ExchangeComponent(kRead, c, r);
  EXPECT_EQ(r.nameText, nameText);
  EXPECT_EQ(r.pattern.Length, 250);
  EXPECT_EQ(std::tie(r.flags, r.stateWord, r.layer, r.stateByte, r.option1, r.option2, r.x, r.y, r.value, r.extraByte1),
            std::make_tuple(1, 2, 32, 3, 4, 5, 60, 70, 8, 9));
  EXPECT_EQ(r.rotation, 270.0);
  int32_t off = 42, e3 = 3, e4 = 4;
  uint8_t kind = 6, b2 = 7, b3 = 8;
  ASSERT_EQ(PcbApi_QueryComponentChannelOffset(kWrite, c, &off), 0);
  ASSERT_EQ(PcbApi_QueryComponentKind(kWrite, c, &kind), 0);
  ASSERT_EQ(PcbApi_QueryComponentEx(kWrite, c, &e3, &b2, &b3, &e4), 0);
  std::array<ShortString, 7> links;
  for (int i = 0; i < 7; ++i) links[i].Assign("link" + std::to_string(i));
  ASSERT_EQ(PcbApi_QueryComponentSourceLinks(kWrite, c, &links[0], &links[1], &links[2], &links[3], &links[4],
                                             &links[5], &links[6]),
            0);
  off = e3 = e4 = 0, kind = b2 = b3 = 0;
  std::array<ShortString, 7> got;
  PcbApi_QueryComponentChannelOffset(kRead, c, &off);
  PcbApi_QueryComponentKind(kRead, c, &kind);
  PcbApi_QueryComponentEx(kRead, c, &e3, &b2, &b3, &e4);
  PcbApi_QueryComponentSourceLinks(kRead, c, &got[0], &got[1], &got[2], &got[3], &got[4], &got[5], &got[6]);
  EXPECT_EQ(std::tie(off, kind, e3, b2, b3, e4), std::make_tuple(42, 6, 3, 7, 8, 4));
  for (int i = 0; i < 7; ++i) EXPECT_EQ(got[i].Str(), "link" + std::to_string(i));
  // A link written empty reads back empty, the others stay; a new component
  // reads seven empty links, also after empty ones were written.
  ShortString empty;
  PcbApi_QueryComponentSourceLinks(kWrite, c, nullptr, nullptr, nullptr, &empty, nullptr, nullptr, nullptr);
  PcbApi_QueryComponentSourceLinks(kRead, c, &got[0], &got[1], &got[2], &got[3], &got[4], &got[5], &got[6]);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(got[i].Str(), i == 3 ? "" : "link" + std::to_string(i)) << i;
  Handle fresh = PcbApi_CreateObject(9);
  std::array<ShortString, 7> blank;
  PcbApi_QueryComponentSourceLinks(kWrite, fresh, &blank[0], &blank[1], &blank[2], &blank[3], &blank[4], &blank[5],
                                   &blank[6]);
  PcbApi_QueryComponentSourceLinks(kRead, fresh, &got[0], &got[1], &got[2], &got[3], &got[4], &got[5], &got[6]);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(got[i].Str(), "") << i;

  Handle cls = PcbApi_CreateClassObjectEx(1);
  uint16_t sw = 5;
  uint8_t mk = 0, cb = 9;
  ShortString name("Component Group 5");
  ASSERT_EQ(PcbApi_QueryClass(kRead, cls, &sw, &mk, &cb, &name), 0);
  EXPECT_EQ(mk, 1);
  name.Assign("Component Group 5");
  ASSERT_EQ(PcbApi_QueryClass(kWrite, cls, &sw, &mk, &cb, &name), 0);
  ShortString rn;
  PcbApi_QueryClass(kRead, cls, &sw, &mk, &cb, &rn);
  EXPECT_EQ(rn.Str(), "Component Group 5");

  Handle ft = PcbApi_CreateObject(7);
  uint16_t fsw = 1;
  int32_t x = 1, y = 2, x2 = 3, y2 = 4;
  uint8_t fb = 5, tb = 6;
  Handle net = nullptr;
  ASSERT_EQ(PcbApi_QueryFromTo(kWrite, ft, &fsw, &x, &y, &fb, &x2, &y2, &tb, &net), 0);
  x = y = x2 = y2 = 0, fb = tb = 0;
  PcbApi_QueryFromTo(kRead, ft, &fsw, &x, &y, &fb, &x2, &y2, &tb, &net);
  EXPECT_EQ(std::tie(x, y, fb, x2, y2, tb), std::make_tuple(1, 2, 5, 3, 4, 6));

  Handle co = PcbApi_CreateObject(12);
  uint16_t cf = 1, csw = 2;
  uint8_t csb = 3, cl = 57;
  int32_t cx = 4, cy = 5, v[6] = {6, 7, 8, 9, 10, 11};
  ASSERT_EQ(
      PcbApi_QueryCoordinate(kWrite, co, &cf, &csw, &csb, &cx, &cy, &cl, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]), 0);
  int32_t rv[6] = {};
  cx = cy = 0;
  PcbApi_QueryCoordinate(kRead, co, &cf, &csw, &csb, &cx, &cy, &cl, &rv[0], &rv[1], &rv[2], &rv[3], &rv[4], &rv[5]);
  EXPECT_EQ(std::tie(cx, cy, cl), std::make_tuple(4, 5, 57));
  EXPECT_EQ(std::memcmp(v, rv, sizeof v), 0);
}

TEST_F(ObjectsTest, DimensionReferencesAreBoundedAt200) {
  Handle d = PcbApi_CreateObject(11);
  int32_t count = -1;
  ASSERT_EQ(PcbApi_References_Count(d, &count), 0);
  EXPECT_EQ(count, 0);
  // There is no call to add a reference: writing at an index equal to the current count appends
  // one. The count starts at 0, so the loop has to run upwards from 0, and it leaves 200 entries.
  for (int i = 0; i < 200; ++i) {
    int32_t a = i, b = i + 1, c = i + 2, e = i + 3;
    ASSERT_EQ(PcbApi_References_At(kWrite, d, i, &a, &b, &c, &e), 0) << i;
  }
  int32_t a = 0, b = 0, c = 0, e = 0;
  // 200 is the first index past the limit and -1 lies before the start. Neither refused write may
  // add an entry, which the count of 200 confirms afterwards.
  EXPECT_NE(PcbApi_References_At(kWrite, d, 200, &a, &b, &c, &e), 0);
  EXPECT_NE(PcbApi_References_At(kWrite, d, -1, &a, &b, &c, &e), 0);
  PcbApi_References_Count(d, &count);
  EXPECT_EQ(count, 200);
  // Entry 150 was written as 150, 151, 152, 153 and entry 151 starts at 151, so a lookup that is
  // one entry off gives other numbers in all four places.
  ASSERT_EQ(PcbApi_References_At(kRead, d, 150, &a, &b, &c, &e), 0);
  EXPECT_EQ(std::tie(a, b, c, e), std::make_tuple(150, 151, 152, 153));
  EXPECT_NE(PcbApi_References_At(kRead, d, 200, &a, &b, &c, &e), 0);
}

TEST_F(ObjectsTest, StaleForeignAndWrongKindHandlesFail) {
  Handle board = NewBoard();
  Handle track = MakeTrack(board, 1, 0, 0, 10, 10);
  Handle via = MakeVia(board, 0, 0);
  TrackData t;
  ViaData v;
  // A via is no track, a board is no object, an iterator is neither.
  EXPECT_NE(ExchangeTrack(kRead, via, t), 0);
  EXPECT_NE(ExchangeTrack(kRead, board, t), 0);
  // 0 is the answer for a handle that is not a live object. It cannot be confused with a real
  // kind, since CreateObject refuses kind 0.
  EXPECT_EQ(PcbApi_GetObjectIdFromObjectHandle(board), 0);
  Handle it = PcbApi_CreateIterator(board, 4, 0, 0);
  EXPECT_NE(ExchangeVia(kRead, it, v), 0);
  EXPECT_EQ(PcbApi_GetFirstObject(track), nullptr);
  PcbApi_DestroyIterator(it);
  EXPECT_EQ(PcbApi_GetFirstObject(it), nullptr);  // destroyed iterator
  // A made-up handle.
  Handle bogus = reinterpret_cast<Handle>(static_cast<uintptr_t>(0xdeadbeef));
  // Handles are ids that are looked up, as ToId and IndexedObject show further down. A number that
  // no create call returned must therefore end as a failed lookup, not as an access to the memory
  // at that address.
  EXPECT_NE(ExchangeTrack(kRead, bogus, t), 0);
  EXPECT_NE(PcbApi_DestroyObject(bogus), 0);
  EXPECT_NE(PcbApi_AddObjectToContainer(board, bogus), 0);
  // A destroyed object stays dead.
  ASSERT_EQ(PcbApi_DestroyObject(track), 0);
  // Nothing is created between the destruction and these checks, so they cover an id that is dead,
  // not one whose block has since been taken by a new object.
  EXPECT_NE(ExchangeTrack(kRead, track, t), 0);
  EXPECT_NE(PcbApi_DestroyObject(track), 0);
  EXPECT_EQ(PcbApi_GetObjectIdFromObjectHandle(track), 0);
  // Modes other than 0, 1 and 2 are refused.
  EXPECT_NE(ExchangeVia(3, via, v), 0);
  // Unknown kinds make nothing.
  for (uint8_t kind : {0, 16, 20, 22, 255}) EXPECT_EQ(PcbApi_CreateObject(kind), nullptr) << int(kind);
  EXPECT_EQ(PcbApi_CreateRuleObject(42), nullptr);
}

TEST_F(ObjectsTest, AWriteWithABadNetOrPolygonChangesNothing) {
  Handle board = NewBoard();
  Handle net = MakeNet(board, "VCC");
  Handle track = MakeTrack(board, 1, 0, 0, 100, 0);
  TrackData t;
  ExchangeTrack(kRead, track, t);
  t.net = net;
  ASSERT_EQ(ExchangeTrack(kWrite, track, t), 0);
  // bad starts as a copy of values that were just accepted, so the single wrong handle is the only
  // reason left to refuse the write. The x of 555 is the tracer: if fields were stored before the
  // handles are checked, the read below would find 555 where 0 is expected.
  TrackData bad = t;
  bad.x = 555;
  // The handle is live and valid but of the wrong kind, so checking that the object exists is not
  // enough.
  bad.net = MakeVia(nullptr, 0, 0);  // not a net
  EXPECT_NE(ExchangeTrack(kWrite, track, bad), 0);
  bad = t;
  bad.x = 555;
  bad.polygon = net;  // not a polygon
  EXPECT_NE(ExchangeTrack(kWrite, track, bad), 0);
  TrackData r;
  ExchangeTrack(kRead, track, r);
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.net, net);
  // A destroyed net or polygon reads back as none.
  Handle poly = PcbApi_CreateObject(10);
  r.polygon = poly;
  ASSERT_EQ(ExchangeTrack(kWrite, track, r), 0);
  PcbApi_DestroyObject(poly);
  PcbApi_DestroyObject(net);
  // r still holds both handles, so the two nulls must come from this read. The track survives the
  // loss of its net and polygon; it refers to them without owning them.
  ExchangeTrack(kRead, track, r);
  EXPECT_EQ(r.polygon, nullptr);
  EXPECT_EQ(r.net, nullptr);
}

TEST_F(ObjectsTest, BoundingRectangles) {
  struct Case {
    const char* what;
    Handle h;
    int32_t x1, y1, x2, y2;
  };
  Handle arc = MakeArc(nullptr, 1, 0, 0, 1000, 0, 90, 20);  // first quadrant
  Handle full = MakeArc(nullptr, 1, 0, 0, 1000, 0, 360, 0);
  Handle track = MakeTrack(nullptr, 1, 100, 200, 300, 50, 20);
  Handle via = MakeVia(nullptr, 500, 500, 100);
  Handle pad = MakePad(nullptr, 0, 0, "1", 1, 2, 100);
  Case cases[] = {
      {"quarter arc", arc, -10, -10, 1010, 1010},    {"full circle", full, -1000, -1000, 1000, 1000},
      {"track with width", track, 90, 40, 310, 210}, {"via", via, 450, 450, 550, 550},
      {"square pad", pad, -50, -50, 50, 50},
  };
  for (auto& c : cases) {
    int32_t v[4] = {};
    ASSERT_EQ(PcbApi_QueryObjectBoundingRectangle(c.h, &v[0], &v[1], &v[2], &v[3]), 0) << c.what;
    EXPECT_EQ(v[0], c.x1) << c.what;
    EXPECT_EQ(v[1], c.y1) << c.what;
    EXPECT_EQ(v[2], c.x2) << c.what;
    EXPECT_EQ(v[3], c.y2) << c.what;
  }
  EXPECT_NE(PcbApi_QueryObjectBoundingRectangle(PcbApi_CreateRuleObject(0), nullptr, nullptr, nullptr, nullptr), 0);
}

// The index of the shared names against a plain map, through thousands of
// random inserts and erases (the table grows from 64 slots to 8192 and back
// to use): with the real hash, with every text on one slot (one long run),
// with every text on the last slot (the run wraps past the end), and with
// four homes whose runs meet and interleave. Each text is found while it is
// in and never once it is out.
TEST(NameIndexTest, FindsWhatItHoldsThroughGrowthCollisionsAndErases) {
  // The last case uses the final digit of each text. Its remainder 0 to 3 gives 0, 3, 6 or 9, and
  // adding ~0ull - 4 wraps that to -5, -2, 1 or 4 modulo 2^64. Taken modulo 64 these are slots 59,
  // 62, 1 and 4, two on each side of the table's end and near enough for their runs to meet.
  // back() needs a text that is not empty, which holds for every text used here.
  struct Case {
    const char* what;
    korvex::NameIndex::Hasher hash;
  } cases[] = {
      {"real hash", &korvex::NameIndex::Hash},
      {"one home", [](std::string_view) -> uint64_t { return 5; }},
      {"last slot", [](std::string_view) -> uint64_t { return ~0ull; }},
      {"four homes", [](std::string_view s) -> uint64_t { return (s.back() % 4) * 3 + ~0ull - 4; }},
  };
  for (const Case& c : cases) {
    korvex::NameIndex index(c.hash);
    // The index is given pointers to these entries, not copies, so all of them are made before the
    // first Insert and stay in place for the whole case.
    std::deque<korvex::NameEntry> entries;
    std::map<std::string, korvex::NameEntry*> in;
    // The seed is fixed and the generator's numbers are set by the standard. Using them with %
    // instead of a library distribution keeps the sequence of inserts and erases the same on every
    // platform.
    std::mt19937 random(3);
    const int texts = c.hash == &korvex::NameIndex::Hash ? 4000 : 600;  // collisions cost a scan each
    auto textOf = [](int n) { return "N" + std::to_string(n); };
    for (int n = 0; n < texts; ++n) entries.push_back({textOf(n)});
    for (int step = 0; step < 6 * texts; ++step) {
      // Mostly inserts at first, then as many erases as inserts.
      const int n = static_cast<int>(random() % static_cast<unsigned>(texts));
      korvex::NameEntry* e = &entries[static_cast<size_t>(n)];
      // An absent text is always inserted; one that is present is erased, except that three out of
      // four such erases are skipped during the first third of the steps. With 4000 texts that is
      // the first 8000 of 24000 steps, which fill the table before it settles near half full. The
      // map decides, so Insert never sees an entry twice and Erase never sees one that is not in.
      if (in.count(e->text)) {
        if (step < 2 * texts && random() % 4 != 0) continue;
        index.Erase(e);
        in.erase(e->text);
      } else {
        index.Insert(e);
        in[e->text] = e;
      }
      // A sweep looks up every text, so it runs only at steps 0, 97, 194 and so on, and once more
      // after the final change.
      if (step % 97 == 0 || step == 6 * texts - 1) {
        ASSERT_EQ(index.size(), in.size()) << c.what;
        // Texts that are out are looked up as well and must give null. One that is in must give
        // the very entry that was inserted, not merely one with an equal text.
        for (int k = 0; k < texts; ++k) {
          const auto found = in.find(textOf(k));
          ASSERT_EQ(index.Find(textOf(k)), found == in.end() ? nullptr : found->second) << c.what << " " << k;
        }
      }
    }
    // This text was never inserted, yet with the made-up hashes it shares its home with real ones.
    // The search has to pass through their run and still come to an end.
    EXPECT_EQ(index.Find("absent"), nullptr) << c.what;
  }
}

// The objects' blocks through the pools' growth (several chunks, each made
// present piece by piece) and reuse: 200000 objects of four kinds, a third of them
// destroyed and as many of the same kinds made again. No two live objects
// share a byte, each keeps what was written to it, and where objects are
// pooled the new ones take exactly the blocks the destroyed ones left.
TEST_F(ObjectsTest, ObjectBlocksStayApartThroughPoolGrowthAndReuse) {
  struct Kind {
    uint8_t kind;
    size_t size;
  } const kinds[] = {{korvex::kTrack, sizeof(korvex::Track)},
                     {korvex::kPad, sizeof(korvex::Pad)},
                     {korvex::kText, sizeof(korvex::Text)},
                     {korvex::kArc, sizeof(korvex::Arc)}};
  // What is needed to check an object later without asking the exchange functions: where its block
  // starts, how long it is and the number written into it.
  struct Made {
    Handle h;
    korvex::Object* o;
    size_t size;
    int32_t mark;
  };
  std::vector<Made> live;
  int32_t next = 1;
  // Writes the mark straight into the block, x as the number and y as its negative, so damage to
  // either field is seen. A failed ASSERT in here leaves only the lambda, not the test.
  auto make = [&](const Kind& k) {
    Handle h = PcbApi_CreateObject(k.kind);
    korvex::Object* o = korvex::IndexedObject(korvex::ToId(h));
    ASSERT_NE(o, nullptr);
    o->x = next;
    o->y = -next;
    live.push_back({h, o, k.size, next++});
  };
  constexpr size_t kCount = 200000;
  for (size_t i = 0; i < kCount; ++i) make(kinds[i % 4]);
  std::set<korvex::Object*> freed;
  std::vector<Made> kept;
  for (size_t i = 0; i < kCount; ++i) {
    // Every third object goes: 1, 4, 7, 10 and so on. As 3 and 4 share no factor, these fall on
    // all four kinds in turn (pad, track, arc, text), 66667 objects in total.
    if (i % 3 != 1) {
      kept.push_back(live[i]);
      continue;
    }
    freed.insert(live[i].o);
    ASSERT_EQ(PcbApi_DestroyObject(live[i].h), 0);
  }
  live = kept;
  const size_t before = live.size();
  // Runs over the same indices that were destroyed, so each kind gets back exactly as many objects
  // as it lost. Otherwise blocks of one size would be left over and the reuse count below could
  // not match.
  for (size_t i = 1; i < kCount; i += 3) make(kinds[i % 4]);
  size_t reused = 0;
  // The addresses of the new objects are only looked up in the set of old ones. Each hit adds 1,
  // so equality with freed.size() means that no new object took a fresh block.
  for (size_t i = before; i < live.size(); ++i) reused += freed.count(live[i].o);
  // Reuse is not expected under AddressSanitizer. The overlap and content checks below still run
  // there.
  if (!kAddressSanitizer) {
    EXPECT_EQ(reused, freed.size());
  }

  // Once the blocks are sorted by address it is enough to compare each with the next: if no two
  // neighbours overlap, no other pair can. This replaces a comparison of all pairs among 200000
  // objects.
  std::vector<Made> byPlace = live;
  std::sort(byPlace.begin(), byPlace.end(), [](const Made& a, const Made& b) { return a.o < b.o; });
  for (size_t i = 0; i + 1 < byPlace.size(); ++i) {
    ASSERT_LE(reinterpret_cast<uintptr_t>(byPlace[i].o) + byPlace[i].size,
              reinterpret_cast<uintptr_t>(byPlace[i + 1].o))
        << "objects " << byPlace[i].mark << " and " << byPlace[i + 1].mark << " overlap";
  }
  // The marks are checked last, after all creating and destroying, so a later object that wrote
  // into an earlier one's block is caught.
  for (const Made& m : live) {
    ASSERT_EQ(m.o->x, m.mark);
    ASSERT_EQ(m.o->y, -m.mark);
  }
}

// Pad names are kept once for every pad that has the same one: each pad
// still reads its own, whatever is written to or done with the others.
TEST_F(ObjectsTest, PadNamesSharedAcrossPadsStayEachPadsOwn) {
  // Uses EXPECT because a failing ASSERT returns without a value, which a lambda that returns a
  // string cannot do.
  auto nameOf = [](Handle h) {
    PadData p;
    EXPECT_EQ(ExchangePad(kRead, h, p), 0);
    return std::string(p.name.View());
  };
  auto rename = [](Handle h, const std::string& name) {
    PadData p;
    ASSERT_EQ(ExchangePad(kRead, h, p), 0);
    p.name.Assign(name);
    ASSERT_EQ(ExchangePad(kWrite, h, p), 0);
  };
  Handle board = NewBoard();
  Handle a = MakePad(board, 0, 0, "1"), b = MakePad(board, 100, 0, "1"), c = MakePad(board, 200, 0, "2");
  const std::string longName = "ABCDEFGHIJKLMNOPQRST";  // the longest a pad takes, past any inline buffer
  // d gets 23 characters and is cut to the same 20 that e is given whole, so the two have equal
  // names only after the cut. e starts on no board, so that it can be put on another one later.
  Handle d = MakePad(board, 300, 0, longName + "XYZ"), e = MakePad(nullptr, 400, 0, longName);
  Handle blank = MakePad(board, 500, 0, "");
  EXPECT_EQ(nameOf(a), "1");
  EXPECT_EQ(nameOf(b), "1");
  EXPECT_EQ(nameOf(c), "2");
  EXPECT_EQ(nameOf(d), longName);
  EXPECT_EQ(nameOf(e), longName);
  EXPECT_EQ(nameOf(blank), "");

  // A name changed after it was shared: only that pad's changes.
  rename(b, "2");
  EXPECT_EQ(nameOf(a), "1");
  EXPECT_EQ(nameOf(b), "2");
  EXPECT_EQ(nameOf(c), "2");
  // b has moved to "2", which leaves a as the only pad named "1". Emptying it leaves that name
  // without a user, and the next rename has to bring it back.
  rename(a, "");
  EXPECT_EQ(nameOf(a), "");
  rename(a, "1");
  EXPECT_EQ(nameOf(a), "1");

  // The last pad with a name gone, the name made again reads whole.
  PcbApi_DestroyObject(a);
  Handle f = MakePad(board, 600, 0, "1");
  EXPECT_EQ(nameOf(f), "1");
  PcbApi_DestroyObject(b);
  EXPECT_EQ(nameOf(c), "2");

  // Pads on another document keep their names when the first one, whose
  // pads had the same names, is closed.
  korvex::Document* first = doc_;
  // doc_ changes to the new board's document here, so the first one has to be remembered before
  // this call.
  Handle other = NewBoard("C:\\Designs\\Other.PcbDoc");
  // e moves before the first document is closed and so outlives d, which has the same name. In the
  // same way g shares "2" with c, which goes with the first document.
  ASSERT_EQ(PcbApi_AddObjectToContainer(other, e), 0);
  Handle g = MakePad(other, 0, 0, "2");
  korvex::CloseDocument(first);
  EXPECT_EQ(nameOf(e), longName);
  EXPECT_EQ(nameOf(g), "2");
  rename(g, "3");
  EXPECT_EQ(nameOf(g), "3");
  // By now c is gone and g has become "3", so no pad here is named "2" any more and the name has
  // to be made afresh.
  EXPECT_EQ(nameOf(MakePad(other, 0, 100, "2")), "2");
}

}  // namespace
}  // namespace korvex_test
