// A new board: its layer stack, planes, colours, settings and default rules,
// all exchanged through the board functions; settings blocks kept verbatim.
#include <array>
#include <cstring>
#include <map>

#include "korvex_fixture.h"
#include "support/document_json.h"

namespace korvex_test {
namespace {

using ::testing::ElementsAre;

// Drives the board calls, whose mode argument sets the direction: kRead fills the caller's
// variables and the write modes take from them, with 0 returned on success. Tests start from a new
// board, check its defaults or write distinct values, then read back and compare. ExchangeLayer
// and ExchangeRule gather the long pointer lists into structs, and StackOf turns the next links
// into a list that can be compared. Range checks probe the codes just outside the accepted ones.
class BoardTest : public EditorTest {};

// Passed whole in both directions, so a write also sends the fields a test did not touch. Read the
// layer into it first, then change fields and write.
struct LayerData {
  ShortString name;
  int32_t copper = 0;
  uint8_t option = 0, displayed = 0, prev = 0, next = 0, extra = 0;
};

int32_t ExchangeLayer(uint8_t mode, uint8_t code, Handle board, LayerData& l) {
  return PcbApi_QueryLayer(mode, code, board, &l.name, &l.copper, &l.option, &l.displayed, &l.prev, &l.next, &l.extra);
}

// Pins the defaults of a new board. Valid layer codes run from 1 to 82, so 0 and 83 must be
// refused.
TEST_F(BoardTest, NewBoardHasATwoLayerStackNamedByIdentifier) {
  Handle board = NewBoard();
  // A link of 0 means no neighbour. Only 1 and 32 point at each other; the other listed layers
  // exist but stand outside the stack.
  struct Case {
    uint8_t code;
    const char* name;
    uint8_t prev, next;
  } cases[] = {{1, "TopLayer", 0, 32},        {32, "BottomLayer", 1, 0}, {2, "MidLayer1", 0, 0},
               {31, "MidLayer30", 0, 0},      {37, "TopSolder", 0, 0},   {39, "InternalPlane1", 0, 0},
               {54, "InternalPlane16", 0, 0}, {57, "Mechanical1", 0, 0}, {76, "BackGroundLayer", 0, 0},
               {80, "GridColor10", 0, 0},     {82, "ViaHoleLayer", 0, 0}};
  for (auto& c : cases) {
    LayerData l;
    // The cast makes a failure print the code as a number, since a uint8_t would be streamed as a
    // character.
    ASSERT_EQ(ExchangeLayer(kRead, c.code, board, l), 0) << int(c.code);
    EXPECT_EQ(l.name.Str(), c.name);
    EXPECT_EQ(l.prev, c.prev) << c.name;
    EXPECT_EQ(l.next, c.next) << c.name;
    EXPECT_EQ(l.copper, 14000) << c.name;
  }
  LayerData l;
  EXPECT_NE(ExchangeLayer(kRead, 0, board, l), 0);
  EXPECT_NE(ExchangeLayer(kRead, 83, board, l), 0);
  // Codes 39 to 54 are the sixteen internal planes, and each starts without a net.
  for (uint8_t code = 39; code <= 54; ++code) {
    ShortString name, net;
    int32_t copper;
    uint8_t option, displayed, prev, next;
    ASSERT_EQ(PcbApi_QueryInternalPlane(kRead, code, board, &name, &copper, &option, &displayed, &prev, &next, &net),
              0);
    EXPECT_EQ(net.Str(), "(No Net)");
  }
  ShortString name, net;
  // 38 is one below the first plane code: a valid layer for the general call may still be refused
  // here.
  EXPECT_NE(PcbApi_QueryInternalPlane(kRead, 38, board, &name, nullptr, nullptr, nullptr, nullptr, nullptr, &net), 0);
  ShortString material;
  uint8_t type = 0;
  double constant = 0;
  int32_t height = 0;
  ASSERT_EQ(PcbApi_QueryLayerDielectric(kRead, 1, board, &material, &type, &constant, &height), 0);
  EXPECT_EQ(material.Str(), "FR-4");
  EXPECT_EQ(type, 1);
  // Exact comparison works because the constant must come back as the same double; a detour
  // through float would already change 4.8.
  EXPECT_EQ(constant, 4.8);
  // Lengths count 10000 units to the mil, so this is 12.6 mil.
  EXPECT_EQ(height, 126000);
}

// The stack top-down, following the links from layer 1.
std::vector<int> StackOf(Handle board) {
  std::vector<int> stack;
  // Code 0 ends the walk: a new board gives 1, 32, then 0. The size limit stops it after 82
  // entries, the number of layer codes, should the links ever form a loop.
  for (uint8_t code = 1; code != 0 && stack.size() < 82;) {
    stack.push_back(code);
    // Declared inside the loop so that next starts at 0 each time; a read that fills nothing then
    // ends the walk instead of reusing an old link.
    LayerData l;
    ExchangeLayer(kRead, code, board, l);
    code = l.next;
  }
  return stack;
}

// Layers join the stack when they are used: a mid layer with its first
// primitive (on the board or in a component), a plane bound to a net. A
// later write of links read before that (as a whole-board write does) does
// not drop them again.
TEST_F(BoardTest, UsedMidLayersAndBoundPlanesJoinTheStack) {
  Handle board = NewBoard();
  LayerData top;
  ExchangeLayer(kRead, 1, board, top);  // read while the stack is 1, 32
  MakeTrack(board, 5, 0, 0, kMil, kMil);
  EXPECT_THAT(StackOf(board), ElementsAre(1, 5, 32));
  Handle comp = PcbApi_CreateObject(9);
  // The component is on the board before its track is made, so layer 2 has to join through a
  // primitive the board holds only indirectly.
  PcbApi_AddObjectToContainer(board, comp);
  MakeTrack(comp, 2, 0, 0, kMil, kMil);
  MakeTrack(board, 33, 0, 0, kMil, kMil);  // not a copper layer of the stack
  // Layer 2 was used after 5 yet stands before it: mid layers are placed by code, not by order of
  // use.
  EXPECT_THAT(StackOf(board), ElementsAre(1, 2, 5, 32));

  ShortString name, net("GND"), none("(No Net)");
  int32_t copper = 0;
  uint8_t option = 0, displayed = 0, prev = 0, next = 0;
  // Writing a plane is not enough to make it join. This call and the next write differ only in the
  // net, and only the one naming GND adds 40.
  ASSERT_EQ(PcbApi_QueryInternalPlane(kWrite, 40, board, &name, &copper, &option, &displayed, &prev, &next, &none), 0);
  EXPECT_THAT(StackOf(board), ElementsAre(1, 2, 5, 32));
  ASSERT_EQ(PcbApi_QueryInternalPlane(kWrite, 40, board, &name, &copper, &option, &displayed, &prev, &next, &net), 0);
  // The plane lands directly under the top layer, ahead of mid layers with lower codes, so the
  // stack is not simply sorted by code.
  EXPECT_THAT(StackOf(board), ElementsAre(1, 40, 2, 5, 32));
  // Taken literally, top.next = 32 would cut 40, 2 and 5 out of the stack.
  ASSERT_EQ(ExchangeLayer(kWrite, 1, board, top), 0);  // the stale links: 1 over 32
  EXPECT_THAT(StackOf(board), ElementsAre(1, 40, 2, 5, 32));
  prev = next = 0;  // the plane's links as read before it joined
  ASSERT_EQ(PcbApi_QueryInternalPlane(kWrite, 40, board, &name, &copper, &option, &displayed, &prev, &next, &net), 0);
  EXPECT_THAT(StackOf(board), ElementsAre(1, 40, 2, 5, 32));
  // StackOf follows next only, so the backward link of the bottom layer is checked separately.
  LayerData bottom;
  ExchangeLayer(kRead, 32, board, bottom);
  EXPECT_EQ(bottom.prev, 5);
  EXPECT_EQ(document_json::Parse(korvex::ToJson(doc_))["layerStack"], document_json::Json::array({1, 40, 2, 5, 32}));
}

TEST_F(BoardTest, LayersPlanesAndColoursAreWrittenBack) {
  Handle board = NewBoard();
  LayerData l;
  ExchangeLayer(kRead, 2, board, l);
  // Here the links are set by hand on a layer without primitives, and they must come back exactly
  // as written.
  l.name.Assign("Signal 2"), l.displayed = 1, l.prev = 1, l.next = 32, l.extra = 9, l.option = 3;
  ASSERT_EQ(ExchangeLayer(kWrite, 2, board, l), 0);
  LayerData r;
  ExchangeLayer(kRead, 2, board, r);
  EXPECT_EQ(r.name.Str(), "Signal 2");
  EXPECT_EQ(std::tie(r.displayed, r.prev, r.next, r.extra, r.option), std::make_tuple(1, 1, 32, 9, 3));

  ShortString name, net("GND");
  int32_t copper = 7000;
  uint8_t option = 0, displayed = 1, prev = 0, next = 0;
  // Fetches just the name, so that the full write below hands the plane's own name back; null is
  // passed for the fields not wanted.
  PcbApi_QueryInternalPlane(kRead, 39, board, &name, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(PcbApi_QueryInternalPlane(kWriteAll, 39, board, &name, &copper, &option, &displayed, &prev, &next, &net),
            0);
  ShortString back;
  PcbApi_QueryInternalPlane(kRead, 39, board, &name, &copper, &option, &displayed, &prev, &next, &back);
  EXPECT_EQ(back.Str(), "GND");
  EXPECT_EQ(copper, 7000);

  int32_t colour = 0;
  uint8_t scratch = 0;
  ASSERT_EQ(PcbApi_QueryBoardLayerInfo(kRead, board, 1, &scratch, &scratch, &colour), 0);
  // Red sits in the low byte and blue in the third, the reverse of the #rrggbb form used in the
  // saved JSON.
  EXPECT_EQ(colour, 0x0000ff);  // top layer red
  PcbApi_QueryBoardLayerInfo(kRead, board, 32, &scratch, &scratch, &colour);
  EXPECT_EQ(colour, 0xff0000);  // bottom layer blue
  // All 82 colours are written before one is read, so a layer sharing its slot with another would
  // show: 57 must still give 57000.
  for (uint8_t code = 1; code <= 82; ++code) {
    colour = code * 1000;
    ASSERT_EQ(PcbApi_QueryBoardLayerInfo(kWrite, board, code, &scratch, &scratch, &colour), 0);
  }
  PcbApi_QueryBoardLayerInfo(kRead, board, 57, &scratch, &scratch, &colour);
  EXPECT_EQ(colour, 57000);
  EXPECT_NE(PcbApi_QueryBoardLayerInfo(kRead, board, 0, &scratch, &scratch, &colour), 0);
  EXPECT_NE(PcbApi_QueryBoardLayerInfo(kRead, board, 83, &scratch, &scratch, &colour), 0);
}

TEST_F(BoardTest, BoardSettingsRoundTripAndNameAndKindStayTheEditors) {
  Handle board = NewBoard("C:\\Designs\\Demo.PcbDoc");
  // A non-null marker: finding null afterwards proves that the read wrote the window. The 9 in
  // isLibrary serves the same purpose.
  Handle window = reinterpret_cast<Handle>(1);
  ShortString file;
  uint8_t isLibrary = 9, unit = 0, byte2 = 0;
  int32_t ox = 0, oy = 0, v1 = 0, v2 = 0;
  tarsel::BoardTailBlock tail{};
  ASSERT_EQ(PcbApi_QueryBoard(kRead, board, &window, &file, &isLibrary, &ox, &oy, &v1, &v2, &unit, &byte2, &tail), 0);
  EXPECT_EQ(window, nullptr);
  EXPECT_EQ(file.Str(), "C:\\Designs\\Demo.PcbDoc");
  EXPECT_EQ(isLibrary, 0);
  EXPECT_EQ(unit, 1);
  // The file name and library flag are changed along with the real settings, but the write must
  // ignore those two.
  file.Assign("other"), isLibrary = 1, ox = 1000 * kMil, oy = -2000 * kMil, v1 = 3, v2 = 4, unit = 0, byte2 = 5;
  std::memcpy(tail.Data, "\1\2\3\4\5\6", 6);
  ASSERT_EQ(PcbApi_QueryBoard(kWrite, board, &window, &file, &isLibrary, &ox, &oy, &v1, &v2, &unit, &byte2, &tail), 0);
  tarsel::BoardTailBlock t2{};
  ox = oy = v1 = v2 = 0, unit = byte2 = 0;
  // The file and isLibrary variables still hold "other" and 1 here, so the read has to replace
  // them for the checks below to pass.
  PcbApi_QueryBoard(kRead, board, &window, &file, &isLibrary, &ox, &oy, &v1, &v2, &unit, &byte2, &t2);
  EXPECT_EQ(file.Str(), "C:\\Designs\\Demo.PcbDoc");
  EXPECT_EQ(isLibrary, 0);
  EXPECT_EQ(std::tie(ox, oy, v1, v2, unit, byte2), std::make_tuple(1000 * kMil, -2000 * kMil, 3, 4, 0, 5));
  EXPECT_EQ(std::memcmp(t2.Data, tail.Data, 6), 0);

  ShortString path("c:\\designs\\DEMO.pcbdoc");  // paths compare without case
  EXPECT_EQ(PcbApi_GetBoardHandleFromFullFileName(&path), board);
  path.Assign("C:\\Designs\\Nothing.PcbDoc");
  EXPECT_EQ(PcbApi_GetBoardHandleFromFullFileName(&path), nullptr);
  EXPECT_EQ(PcbApi_GetCurrentBoardHandle(), board);
}

TEST_F(BoardTest, GridsBlocksPairsAndDielectrics) {
  Handle board = NewBoard();
  uint8_t gb1 = 1, u1 = 0, u2 = 0, u3 = 0, gb2 = 2;
  // Eight different values, so two swapped arguments cannot go unnoticed. The integer g9 and the
  // byte gb2 sit between the fourth and fifth double in the call.
  double g[8] = {1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5};
  int32_t g9 = 9;
  ASSERT_EQ(PcbApi_QueryBoardGridsEx(kWrite, board, &gb1, &u1, &u2, &u3, &g[0], &g[1], &g[2], &g[3], &g9, &gb2, &g[4],
                                     &g[5], &g[6], &g[7]),
            0);
  double r[8] = {};
  // The three bytes start at 9 because the stored values are 0; zeros here would match even if the
  // read did nothing.
  uint8_t rb1 = 0, ru1 = 9, ru2 = 9, ru3 = 9, rb2 = 0;
  int32_t r9 = 0;
  PcbApi_QueryBoardGridsEx(kRead, board, &rb1, &ru1, &ru2, &ru3, &r[0], &r[1], &r[2], &r[3], &r9, &rb2, &r[4], &r[5],
                           &r[6], &r[7]);
  EXPECT_EQ(std::memcmp(g, r, sizeof g), 0);
  EXPECT_EQ(std::tie(rb1, ru1, ru2, ru3, r9, rb2), std::make_tuple(1, 0, 0, 0, 9, 2));

  tarsel::OutputOptionsBlock out;
  // The largest value is 63 * 3 = 189, which fits a byte, so all 64 bytes differ.
  for (int i = 0; i < 64; ++i) out.Data[i] = static_cast<uint8_t>(i * 3);
  ASSERT_EQ(PcbApi_QueryBoardOutputOptions(kWrite, board, &out), 0);
  tarsel::OutputOptionsBlock back{};
  PcbApi_QueryBoardOutputOptions(kRead, board, &back);
  EXPECT_EQ(std::memcmp(out.Data, back.Data, 64), 0);
  // Entries run from 1 to 109. The flip value is one higher than the plot value, so tables sharing
  // storage would fail: plot 109 must read 109 and flip 1 must read 2.
  for (int32_t e = 1; e <= 109; ++e) {
    uint8_t v = static_cast<uint8_t>(e);
    ASSERT_EQ(PcbApi_QueryBoardOutputOptionsPlotLayers(kWrite, board, e, &v), 0) << e;
    v = static_cast<uint8_t>(e + 1);
    ASSERT_EQ(PcbApi_QueryBoardOutputOptionsFlipLayers(kWrite, board, e, &v), 0) << e;
  }
  uint8_t v = 0;
  PcbApi_QueryBoardOutputOptionsPlotLayers(kRead, board, 109, &v);
  EXPECT_EQ(v, 109);
  PcbApi_QueryBoardOutputOptionsFlipLayers(kRead, board, 1, &v);
  EXPECT_EQ(v, 2);
  EXPECT_NE(PcbApi_QueryBoardOutputOptionsPlotLayers(kRead, board, 0, &v), 0);
  EXPECT_NE(PcbApi_QueryBoardOutputOptionsPlotLayers(kRead, board, 110, &v), 0);
  tarsel::PlotterPenBlock pen{};
  pen.Data[15] = 0xee;
  // Pens are numbered 1 to 8, so 9 and 0 are refused.
  ASSERT_EQ(PcbApi_QueryBoardPrinterOptionsPlotterPen(kWrite, board, 8, &pen), 0);
  EXPECT_NE(PcbApi_QueryBoardPrinterOptionsPlotterPen(kWrite, board, 9, &pen), 0);
  EXPECT_NE(PcbApi_QueryBoardPrinterOptionsPlotterPen(kWrite, board, 0, &pen), 0);
  tarsel::PlotterPenBlock pb{};
  PcbApi_QueryBoardPrinterOptionsPlotterPen(kRead, board, 8, &pb);
  EXPECT_EQ(pb.Data[15], 0xee);
  EXPECT_EQ(PcbApi_QueryBoardPrinterOptionsCompositeLayer(kRead, board, 82, &v), 0);
  EXPECT_NE(PcbApi_QueryBoardPrinterOptionsCompositeLayer(kRead, board, 83, &v), 0);

  int32_t count = 0;
  ASSERT_EQ(PcbApi_QueryBoardLayerPairsCount(board, &count), 0);
  ASSERT_EQ(count, 1);
  uint8_t l1 = 0, l2 = 0, b2 = 0, b1 = 0;
  // Pairs are indexed from 0, unlike layers and pens, and b2 comes before b1 in the argument list.
  ASSERT_EQ(PcbApi_QueryBoardLayerPairAt(kRead, board, 0, &l1, &l2, &b2, &b1), 0);
  EXPECT_EQ(std::tie(l1, l2), std::make_tuple(1, 32));
  // The pair is stored as given, 32 over 1, and is not put back into stack order.
  l1 = 32, l2 = 1, b2 = 7, b1 = 8;
  ASSERT_EQ(PcbApi_QueryBoardLayerPairAt(kWrite, board, 0, &l1, &l2, &b2, &b1), 0);
  l1 = l2 = b1 = b2 = 0;
  PcbApi_QueryBoardLayerPairAt(kRead, board, 0, &l1, &l2, &b2, &b1);
  EXPECT_EQ(std::tie(l1, l2, b2, b1), std::make_tuple(32, 1, 7, 8));
  // With one pair, index 1 equals the count and is already out of range.
  EXPECT_NE(PcbApi_QueryBoardLayerPairAt(kRead, board, 1, &l1, &l2, &b2, &b1), 0);
  EXPECT_NE(PcbApi_QueryBoardLayerPairsCount(nullptr, &count), 0);

  ShortString tm("Polyimide"), bm("Core");
  uint8_t tt = 2, bt = 3;
  double tc = 3.5, bc = 4.2;
  int32_t th = 50000, bh = 60000;
  ASSERT_EQ(PcbApi_QueryBoardExternalDielectrics(kWrite, board, &tm, &tt, &tc, &th, &bm, &bt, &bc, &bh), 0);
  ShortString rtm, rbm;
  uint8_t rtt = 0, rbt = 0;
  double rtc = 0, rbc = 0;
  int32_t rth = 0, rbh = 0;
  PcbApi_QueryBoardExternalDielectrics(kRead, board, &rtm, &rtt, &rtc, &rth, &rbm, &rbt, &rbc, &rbh);
  EXPECT_EQ(rtm.Str(), "Polyimide");
  EXPECT_EQ(rbm.Str(), "Core");
  EXPECT_EQ(std::tie(rtt, rth, rbt, rbh), std::make_tuple(2, 50000, 3, 60000));
  EXPECT_EQ(rtc, 3.5);
  EXPECT_EQ(rbc, 4.2);
}

// The value lies between b1 and b2 in the call but after both here. The kind is written too, so
// read a rule before writing it, or kind 0 is sent.
struct RuleHead {
  uint8_t kind = 0, b1 = 0, b2 = 0;
  int32_t value = 0;
  ShortString scope1, scope2;
};
int32_t ExchangeRule(uint8_t mode, Handle h, RuleHead& r) {
  return PcbApi_QueryRuleEx(mode, h, &r.kind, &r.b1, &r.value, &r.b2, &r.scope1, &r.scope2);
}

TEST_F(BoardTest, DefaultRulesAreScopedAllWithTheirValues) {
  Handle board = NewBoard();
  std::vector<uint8_t> kinds;
  // Holds one handle per kind; a second rule of a kind would replace the first, which the exact
  // list of kinds below rules out.
  std::map<uint8_t, Handle> byKind;
  for (Handle r : Iterate(board, 14)) {
    RuleHead h;
    ASSERT_EQ(ExchangeRule(kRead, r, h), 0);
    EXPECT_EQ(h.scope1.Str(), "All");
    EXPECT_EQ(h.scope2.Str(), "All");
    kinds.push_back(h.kind);
    byKind[h.kind] = r;
  }
  // This is the order of iteration, not of kind numbers: 6 follows 11.
  EXPECT_THAT(kinds, ElementsAre(0, 2, 7, 9, 11, 6, 13, 14));
  int32_t clearance = 0, minW = 0, maxW = 0, exp = -1;
  ASSERT_EQ(PcbApi_QueryRuleClearanceConstraint(kRead, byKind[0], &clearance), 0);
  EXPECT_EQ(clearance, 10 * kMil);
  ASSERT_EQ(PcbApi_QueryRuleMaxMinWidthConstraint(kRead, byKind[2], &minW, &maxW), 0);
  EXPECT_EQ(std::tie(minW, maxW), std::make_tuple(10 * kMil, 10 * kMil));
  uint8_t topology = 9;
  ASSERT_EQ(PcbApi_QueryRuleRoutingTopologyRule(kRead, byKind[7], &topology), 0);
  EXPECT_EQ(topology, 0);
  std::array<uint8_t, 32> layers{};
  ASSERT_EQ(PcbApi_QueryRuleRoutingLayersRule(kRead, byKind[9], layers.data()), 0);
  std::array<uint8_t, 32> expected{};
  // The first slot holds 1, the last holds 2, and the thirty between stay 0.
  expected[0] = 1, expected[31] = 2;
  EXPECT_EQ(layers, expected);
  uint8_t style = 9;
  int32_t relief = 0, count = 0, width = 0, gap = 0;
  ASSERT_EQ(PcbApi_QueryRulePowerPlaneConnectStyleRule(kRead, byKind[6], &style, &relief, &count, &width, &gap), 0);
  EXPECT_EQ(std::tie(style, relief, count, width, gap), std::make_tuple(0, 20 * kMil, 4, 10 * kMil, 10 * kMil));
  ASSERT_EQ(PcbApi_QueryRuleSolderMaskExpansionRule(kRead, byKind[13], &exp), 0);
  EXPECT_EQ(exp, 4 * kMil);
  ASSERT_EQ(PcbApi_QueryRulePasteMaskExpansionRule(kRead, byKind[14], &exp), 0);
  EXPECT_EQ(exp, 0);
  // A value function on a rule of another kind is refused.
  EXPECT_NE(PcbApi_QueryRuleClearanceConstraint(kRead, byKind[2], &clearance), 0);
  // Kinds 13 and 14 both carry a single expansion, yet each function accepts only its own kind.
  EXPECT_NE(PcbApi_QueryRulePasteMaskExpansionRule(kRead, byKind[13], &exp), 0);
  EXPECT_NE(PcbApi_QueryRuleRoutingLayersRule(kRead, byKind[9], nullptr), 0);
}

TEST_F(BoardTest, RuleValuesAndScopesAreWritten) {
  Handle board = NewBoard();
  // The rule is filled while it belongs to no board, and its values must survive being added to
  // one.
  Handle rule = PcbApi_CreateRuleObject(9);
  RuleHead h;
  ExchangeRule(kRead, rule, h);
  EXPECT_EQ(h.kind, 9);
  h.scope1.Assign("InNet('GND')");
  h.b1 = 1, h.b2 = 2, h.value = -1;
  ASSERT_EQ(ExchangeRule(kWrite, rule, h), 0);
  std::array<uint8_t, 32> layers{};
  // Values cycle through 0 to 10, so slot 31 holds 9 and the pattern differs from the default
  // table.
  for (int i = 0; i < 32; ++i) layers[i] = static_cast<uint8_t>(i % 11);
  ASSERT_EQ(PcbApi_QueryRuleRoutingLayersRule(kWrite, rule, layers.data()), 0);
  PcbApi_AddObjectToContainer(board, rule);
  RuleHead r;
  ExchangeRule(kRead, rule, r);
  EXPECT_EQ(r.scope1.Str(), "InNet('GND')");
  EXPECT_EQ(std::tie(r.b1, r.b2, r.value), std::make_tuple(1, 2, -1));
  std::array<uint8_t, 32> back{};
  PcbApi_QueryRuleRoutingLayersRule(kRead, rule, back.data());
  EXPECT_EQ(back, layers);
  uint8_t extra = 5;
  ASSERT_EQ(PcbApi_QueryRuleExtEx(kWrite, rule, &extra), 0);
  extra = 0;
  PcbApi_QueryRuleExtEx(kRead, rule, &extra);
  EXPECT_EQ(extra, 5);
  // The eight default rules plus this one.
  EXPECT_EQ(Iterate(board, 14).size(), 9u);
  // Writing a kind above 41 is refused and changes nothing.
  r.kind = 42;
  // Everything else in r was just read from the rule, so the kind alone causes the refusal.
  EXPECT_NE(ExchangeRule(kWrite, rule, r), 0);
  ExchangeRule(kRead, rule, r);
  EXPECT_EQ(r.kind, 9);
  // This rule is never added to a board; its widths can be written and read all the same.
  Handle width = PcbApi_CreateRuleObject(2);
  int32_t mn = 5 * kMil, mx = 50 * kMil;
  ASSERT_EQ(PcbApi_QueryRuleMaxMinWidthConstraint(kWrite, width, &mn, &mx), 0);
  mn = mx = 0;
  PcbApi_QueryRuleMaxMinWidthConstraint(kRead, width, &mn, &mx);
  EXPECT_EQ(std::tie(mn, mx), std::make_tuple(5 * kMil, 50 * kMil));
}

}  // namespace
}  // namespace korvex_test
