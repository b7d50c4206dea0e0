// Nets and design rules: the board-wide rules of the set-up, the net pass,
// the per-net rules and the look-ups they use.
#include <gmock/gmock.h>

#include <array>
#include <string>
#include <vector>

#include "pcbmodel/board.h"
#include "pcbmodel/groups.h"
#include "pcbmodel/layers.h"
#include "pcbmodel/pcbapi_binding.h"
#include "translator_fixture.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

// One file unit at the 1/1200 inch these tests use is 10/12 mil, so 12 units read back as 10 *
// Mil, which is 100000.
constexpr int32_t Mil = 10000;  // host units

// A copy of what a rule held when Rules read it. The handle still reaches the live rule, but the
// scope strings do not follow a later SetScope, so a test that moves a scope has to read the rules
// again to see it.
struct RuleView {
  tarsel::Handle handle;
  std::string scope1, scope2;
};

// A test builds a design file with Design, loads it and binds the layers with Ready, runs the net
// pass or the rule step, and then reads the host board back through the helpers below.
class NetsTest : public TranslatorTest {
 protected:
  // Four layers (positions 0 to 3) at 1/1200 inch per unit: 12 units are
  // 10 mil. Nets follow.
  fixture::MaxFileBuilder Design(const fixture::DbFields& db = {.inchFactor = 1.0 / 1200}) {
    fixture::MaxFileBuilder b;
    b.Header().Db(db);
    // The order fixes the layer positions that Ready binds by: TOP is 1, BOTTOM 2 and INNER1 3.
    // Position 0, Conn, is left unbound.
    b.NamedLayer("Conn").NamedLayer("TOP").NamedLayer("BOTTOM").NamedLayer("INNER1");
    return b;
  }
  // Nets and attributes must be in the builder before this call, because the design is loaded
  // here. The layers are bound after the load and before a pass runs, since the routing-layer and
  // clearance rules of a net are expressed in host layers.
  void Ready(fixture::MaxFileBuilder& b) {
    LoadDesign(b);
    MapLayer(1, TopLayer);
    MapLayer(2, BottomLayer);
    MapLayer(3, MidLayer1);
  }
  // Reads the board afresh on each call and keeps the board's order, so index 0 is the first rule
  // of that kind in the container.
  std::vector<RuleView> Rules(uint8_t kind) {
    std::vector<RuleView> out;
    for (auto h : Objects(RuleObject)) {
      TPcbRuleEx r(h);
      // The wrapper starts from a bare handle; this read fetches the rule's fields, so the kind
      // and the scopes can be looked at only after it.
      r.Synchronise(SyncRead);
      if (r.RuleKind == kind) out.push_back({h, r.Scope1.Str(), r.Scope2.Str()});
    }
    return out;
  }
  // Looks for the InNet term anywhere in the first scope, so a compound scope such as InLayer('Top
  // Layer') And InNet('GND') is found too. The closing quote is part of the search: net N does not
  // pick up a rule of net N1.
  std::vector<RuleView> NetRules(uint8_t kind, const std::string& net) {
    std::vector<RuleView> out;
    for (const auto& r : Rules(kind))
      if (r.scope1.find("InNet('" + net + "')") != std::string::npos) out.push_back(r);
    return out;
  }
  // Names come in board order with duplicates kept, so ElementsAre on the result fails both on a
  // wrong order and on a net made twice.
  std::vector<std::string> NetNames() {
    std::vector<std::string> out;
    for (auto h : Objects(NetObject)) {
      TPcbNet n(h);
      n.Synchronise(SyncRead);
      out.push_back(n.Name.Str());
    }
    return out;
  }
  // One byte per layer, indexed by the host layer code minus one: the entry of TopLayer is
  // s[TopLayer - 1].
  static std::array<uint8_t, 32> Layers(tarsel::Handle rule) {
    std::array<uint8_t, 32> s{};
    PcbApi.PcbApi_QueryRuleRoutingLayersRule(SyncRead, rule, s.data());
    return s;
  }
  static uint8_t Topology(tarsel::Handle rule) {
    // Lies outside the values 0 to 3 that the tests expect, so a query that wrote nothing would
    // not pass for topology 0.
    uint8_t t = 0xFF;
    PcbApi.PcbApi_QueryRuleRoutingTopologyRule(SyncRead, rule, &t);
    return t;
  }
  static int32_t Clearance(tarsel::Handle rule) {
    int32_t c = -1;
    PcbApi.PcbApi_QueryRuleClearanceConstraint(SyncRead, rule, &c);
    return c;
  }
  static void SetScope(tarsel::Handle rule, const std::string& scope) {
    TPcbRuleEx r(rule);
    // Read first, so that the write below sends the rule's other fields back as the host holds
    // them and changes nothing but Scope1.
    r.Synchronise(SyncRead);
    r.Scope1.Assign(scope);
    r.Synchronise(SyncWrite);
  }
};

// --- the net pass ------------------------------------------------------------------

TEST_F(NetsTest, EveryNetBecomesAHostNetInTheTableAndTheReport) {
  auto b = Design();
  b.Name("GND").Net({});
  b.Name("VCC").Net({});
  Ready(b);
  ASSERT_TRUE(Translator()->TranslateNets());
  EXPECT_THAT(NetNames(), ElementsAre("GND", "VCC"));
  auto nets = Objects(NetObject);
  // Net numbers count from 1 in file order while the host list counts from 0, so net 1 is nets[0].
  // Number 3 is one past the last net and gives null.
  EXPECT_EQ(Translator()->NetHandle(1), nets[0]);
  EXPECT_EQ(Translator()->NetHandle(2), nets[1]);
  EXPECT_EQ(Translator()->NetHandle(3), nullptr);
  EXPECT_THAT(ImportEvents(), Contains("Import Events: Net Infomation."));
  EXPECT_THAT(ImportEvents(), Contains("Net Added: GND"));
  EXPECT_THAT(ImportEvents(), Contains("Net Added: VCC"));
}

// Nets 1 and 3 are both GND. The table has an entry for both numbers with the same host net behind
// them, so an object that refers to net 3 still reaches GND.
TEST_F(NetsTest, NetsOfOneNameShareOneHostNetAndHandle) {
  auto b = Design();
  b.Name("GND").Net({});
  b.Name("SIG").Net({});
  b.Name("GND").Net({});
  Ready(b);
  Translator()->TranslateNets();
  EXPECT_THAT(NetNames(), ElementsAre("GND", "SIG"));
  EXPECT_NE(Translator()->NetHandle(1), nullptr);
  EXPECT_EQ(Translator()->NetHandle(1), Translator()->NetHandle(3));
  // Contains would also pass if the line appeared twice, so the exact matches are counted.
  int added = 0;
  for (const auto& e : ImportEvents()) added += e == "Net Added: GND";
  EXPECT_EQ(added, 1);
}

TEST_F(NetsTest, AHostNetOfTheSameNameIsReusedWithoutAReport) {
  auto b = Design();
  // The pair 12/12 occurs twice among the three nets and 24/24 once, so the default is 10/10 mil
  // and GND's 20/20 mil differs from it. That gives GND the width rule expected at the end.
  b.Name("GND").Net({.minWidth = 24, .maxWidth = 24});
  // Two nets make 10 mil the dialog's default widths.
  b.Name("D1").Net({.minWidth = 12, .maxWidth = 12});
  b.Name("D2").Net({.minWidth = 12, .maxWidth = 12});
  Ready(b);
  // The net has to be named and on the board before the pass starts, because that is where the
  // pass finds a net of the same name to reuse.
  TPcbNet existing(PcbApi.PcbApi_CreateObject(NetObject));
  existing.Synchronise(SyncRead);
  existing.Name.Assign("GND");
  existing.Synchronise(SyncWrite);
  PcbApi.PcbApi_AddObjectToContainer(Board(), existing.Handle);

  Translator()->TranslateNets();
  EXPECT_EQ(Count(NetObject), 3u);  // GND once, D1, D2
  EXPECT_EQ(Translator()->NetHandle(1), existing.Handle);
  EXPECT_THAT(ImportEvents(), Not(Contains("Net Added: GND")));
  EXPECT_EQ(NetRules(MaxMinWidthRule, "GND").size(), 1u);  // its rules are still added
}

TEST_F(NetsTest, NetNumbersBeyondTheFirstTableAreKept) {
  auto b = Design();
  // The highest number and its name are checked together: a table that lost or shifted entries
  // would give null or another net's name for number 16003.
  constexpr int nets = 16003;
  for (int n = 1; n <= nets; ++n) b.Name("N" + std::to_string(n)).Net({});
  Ready(b);
  Translator()->TranslateNets();
  EXPECT_EQ(Count(NetObject), static_cast<size_t>(nets));
  // Stops here on null, because the wrapper below is made from this handle and read.
  ASSERT_NE(Translator()->NetHandle(nets), nullptr);
  TPcbNet last(Translator()->NetHandle(nets));
  last.Synchronise(SyncRead);
  EXPECT_EQ(last.Name.Str(), "N16003");
  EXPECT_EQ(Translator()->NetHandle(nets + 1), nullptr);
}

// Nets 1 and 2 differ in case alone. Had the pass matched without regard to case, net 2 would have
// shared net 1's host net, so the unequal handles test the look-up inside the pass and the direct
// calls test it outside.
TEST_F(NetsTest, FindNetByNameMatchesExactlyInAndOutsideThePass) {
  auto b = Design();
  b.Name("Gnd").Net({});
  b.Name("GND").Net({});
  Ready(b);
  Translator()->TranslateNets();
  EXPECT_EQ(Translator()->FindNetByName("GND"), Translator()->NetHandle(2));
  EXPECT_EQ(Translator()->FindNetByName("Gnd"), Translator()->NetHandle(1));
  EXPECT_NE(Translator()->NetHandle(1), Translator()->NetHandle(2));
  EXPECT_EQ(Translator()->FindNetByName("gnd"), nullptr);
  EXPECT_EQ(Translator()->FindNetByName(""), nullptr);
}

// --- width rules -------------------------------------------------------------------

TEST_F(NetsTest, NetsWithTheDefaultWidthsMakeNoWidthRule) {
  auto b = Design();
  b.Name("A").Net({.minWidth = 12, .maxWidth = 24});
  b.Name("B").Net({.minWidth = 12, .maxWidth = 24});
  Ready(b);  // the dialog's default widths: 10 and 20 mil, the most frequent pair
  // The board can hold a width rule before the pass, so the result is compared with this count and
  // not with zero.
  size_t before = Rules(MaxMinWidthRule).size();
  Translator()->TranslateNets();
  EXPECT_EQ(Rules(MaxMinWidthRule).size(), before);
}

TEST_F(NetsTest, AWidthThatDiffersGetsARuleOfItsNet) {
  struct Case {
    int32_t min, max;
    // False for 12/24 alone, the default pair. 6/24 differs in the minimum and 12/36 in the
    // maximum, and either is enough. 36/6 has a minimum above its maximum and is carried over as
    // it stands, as 30 and 5 mil.
    bool rule;
  } cases[] = {{12, 24, false}, {6, 24, true}, {12, 36, true}, {36, 6, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.min) + "/" + std::to_string(c.max));
    auto b = Design();
    b.Name("N").Net({.minWidth = c.min, .maxWidth = c.max});
    // Two nets make 10 and 20 mil the dialog's default widths.
    b.Name("D1").Net({.minWidth = 12, .maxWidth = 24});
    b.Name("D2").Net({.minWidth = 12, .maxWidth = 24});
    Ready(b);
    Translator()->TranslateNets();
    auto rules = NetRules(MaxMinWidthRule, "N");
    ASSERT_EQ(rules.size(), c.rule ? 1u : 0u);
    if (!c.rule) continue;
    EXPECT_EQ(rules[0].scope1, "InNet('N')");
    int32_t min = 0, max = 0;
    PcbApi.PcbApi_QueryRuleMaxMinWidthConstraint(SyncRead, rules[0].handle, &min, &max);
    // Multiplying before dividing keeps the whole-number result exact: 6 units give 6 * 10000 * 10
    // / 12 = 50000, which is 5 mil.
    EXPECT_EQ(min, c.min * Mil * 10 / 12);
    EXPECT_EQ(max, c.max * Mil * 10 / 12);
    EXPECT_THAT(ImportEvents(), Contains("Rule Added: Max Min Width Rule"));
    TearDown();
  }
}

// --- topology rules ----------------------------------------------------------------

TEST_F(NetsTest, TopologyFollowsTheFirstMatchingRouteFlag) {
  struct Case {
    uint8_t flags, defaultTopology;
    // The topology of the net's own rule, or -1 for no rule. The flags are tried in the order
    // 0x40, 0x02, 0x04, 0x10, giving 3, 2, 1 and 0, so 0x06 gives 2 and 0x14 gives 1. The result
    // is held against the default: 0x10 gives 0, which makes a rule when the default is 2 and none
    // when it is 0.
    int expected;
  } cases[] = {{0x42, 0, 3},                                                              // bit 6 before bit 1
               {0x02, 0, 2},  {0x06, 0, 2},  {0x04, 0, 1},  {0x14, 0, 1}, {0x10, 0, -1},  // 0 is the default: no rule
               {0x00, 0, -1}, {0x01, 0, -1}, {0x00, 2, -1},                               // keeps the default
               {0x10, 2, 0},  {0x02, 2, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << int(c.flags) << " default " << int(c.defaultTopology));
    auto b = Design();
    b.Name("N").Net({.routeFlags = c.flags});
    Ready(b);
    // The board's "All" topology rule gives the default the rule step reads.
    auto all = Rules(RoutingTopologyRule);
    ASSERT_EQ(all.size(), 1u);
    uint8_t topology = c.defaultTopology;
    PcbApi.PcbApi_QueryRuleRoutingTopologyRule(SyncWrite, all[0].handle, &topology);
    // SetupRules takes the default from the rule just written and the net pass compares with that
    // default, so the three steps must stay in this order.
    Translator()->SetupRules();
    Translator()->TranslateNets();
    auto rules = NetRules(RoutingTopologyRule, "N");
    if (c.expected < 0) {
      EXPECT_TRUE(rules.empty());
    } else {
      ASSERT_EQ(rules.size(), 1u);
      EXPECT_EQ(Topology(rules[0].handle), c.expected);
    }
    // The next case loads its own design, so this one is torn down by hand. The framework calls
    // TearDown again after the test body, so it has to bear being run twice in a row.
    TearDown();
  }
}

// --- routing-layer rules -------------------------------------------------------------

TEST_F(NetsTest, RoutingLayersClearEveryBoundSignalLayerOutsideTheMask) {
  auto b = Design();
  // Bit 0 of the mask stands for OrCAD layer 1. A mask of -1 has all bits set, which leaves
  // nothing to clear and so makes no rule; 0 makes a rule that clears the bound signal layers.
  b.Name("ONLY1").Net({.enabledLayers = 0x1});
  b.Name("ANY").Net({.enabledLayers = -1});
  b.Name("NONE").Net({.enabledLayers = 0});
  Ready(b);
  auto all = Rules(RoutingLayersRule);
  ASSERT_EQ(all.size(), 1u);
  std::array<uint8_t, 32> start{};
  start.fill(7);
  // Written before the pass, because a net's rule starts from the board-wide rule's settings. The
  // 7 is a marker: it tells entries carried over from those the pass sets to 0.
  PcbApi.PcbApi_QueryRuleRoutingLayersRule(SyncWrite, all[0].handle, start.data());

  Translator()->TranslateNets();
  EXPECT_TRUE(NetRules(RoutingLayersRule, "ANY").empty());

  auto only1 = NetRules(RoutingLayersRule, "ONLY1");
  ASSERT_EQ(only1.size(), 1u);
  EXPECT_EQ(only1[0].scope1, "InNet('ONLY1')");
  auto s = Layers(only1[0].handle);
  EXPECT_EQ(s[TopLayer - 1], 7);     // OrCAD layer 1, enabled
  EXPECT_EQ(s[BottomLayer - 1], 0);  // OrCAD layer 2, bound, not enabled
  EXPECT_EQ(s[MidLayer1 - 1], 0);    // OrCAD layer 3, bound, not enabled
  EXPECT_EQ(s[MidLayer1], 7);        // not bound: the starting setting
  auto none = NetRules(RoutingLayersRule, "NONE");
  ASSERT_EQ(none.size(), 1u);
  EXPECT_EQ(Layers(none[0].handle)[TopLayer - 1], 0);
  EXPECT_THAT(ImportEvents(), Contains("Rule Added: Routing Layers Rule"));
}

TEST_F(NetsTest, WithoutABoardWideLayersRuleTheNewRulesOwnSettingsStart) {
  auto b = Design();
  b.Name("BOTTOMONLY").Net({.enabledLayers = 0x2});
  Ready(b);
  // Once the scopes are changed no rule of this kind covers the whole board, so the pass has no
  // board-wide settings to start from.
  for (const auto& r : Rules(RoutingLayersRule)) SetScope(r.handle, "InNet('OTHER')");
  // A throwaway rule, not put on the board, shows the settings the host gives a new one. They are
  // copied out before it is destroyed.
  tarsel::Handle fresh = PcbApi.PcbApi_CreateRuleObject(RoutingLayersRule);
  auto hostDefaults = Layers(fresh);
  PcbApi.PcbApi_DestroyObject(fresh);

  Translator()->TranslateNets();
  auto rules = NetRules(RoutingLayersRule, "BOTTOMONLY");
  ASSERT_EQ(rules.size(), 1u);
  auto s = Layers(rules[0].handle);
  EXPECT_EQ(s[TopLayer - 1], 0);
  // Bit 1 of the mask enables OrCAD layer 2, so this entry stays as the host made it, whatever
  // that value is.
  EXPECT_EQ(s[BottomLayer - 1], hostDefaults[BottomLayer - 1]);
}

// --- per-layer spacing ----------------------------------------------------------------

TEST_F(NetsTest, SpacingAttributesGiveLayerClearanceRulesInFileOrder) {
  auto b = Design();
  b.Name("GND").Net({.netFlags = 0x20});
  b.Name("SIG").Net({.netFlags = 0x00});  // has an attribute but not the flag
  // An attribute counts with kind 16, major kind 11 and minor kind 6; majorId is then the net
  // number and minorId the layer. This one gives GND 24 units, 20 mil, on layer 2. The third and
  // fourth differ in one kind field and make no rule.
  b.Attribute({.kind = 16, .majorKind = 11, .minorKind = 6, .majorId = 1, .minorId = 2, .value = 24});
  b.Attribute({.kind = 16, .majorKind = 11, .minorKind = 6, .majorId = 2, .minorId = 1, .value = 12});
  b.Attribute({.kind = 16, .majorKind = 11, .minorKind = 7, .majorId = 1, .minorId = 1, .value = 12});
  b.Attribute({.kind = 12, .majorKind = 11, .minorKind = 6, .majorId = 1, .minorId = 1, .value = 12});
  b.Attribute({.kind = 16, .majorKind = 11, .minorKind = 6, .majorId = 1, .minorId = 1, .value = 36});
  Ready(b);
  Translator()->TranslateNets();

  auto rules = NetRules(ClearanceRule, "GND");
  ASSERT_EQ(rules.size(), 2u);
  // The rule for layer 2 comes first because its attribute does. The scopes use the host's layer
  // names, not the design's TOP and BOTTOM. The second scope names the layer without a net, so the
  // clearance holds between GND and whatever shares that layer.
  EXPECT_EQ(rules[0].scope1, "InLayer('Bottom Layer') And InNet('GND')");
  EXPECT_EQ(rules[0].scope2, "InLayer('Bottom Layer')");
  EXPECT_EQ(Clearance(rules[0].handle), 20 * Mil);
  EXPECT_EQ(rules[1].scope1, "InLayer('Top Layer') And InNet('GND')");
  EXPECT_EQ(rules[1].scope2, "InLayer('Top Layer')");
  EXPECT_EQ(Clearance(rules[1].handle), 30 * Mil);
  EXPECT_TRUE(NetRules(ClearanceRule, "SIG").empty());
  EXPECT_THAT(ImportEvents(), Contains("Rule Added: Clearance Rule"));
}

// --- the rule step -------------------------------------------------------------------

TEST_F(NetsTest, FindAllRuleIgnoresTheCaseOfAll) {
  auto b = Design();
  Ready(b);
  auto clearance = Rules(ClearanceRule);
  ASSERT_EQ(clearance.size(), 1u);
  // A net rule of the same kind before nothing: only "All" scopes count.
  tarsel::Handle netRule = PcbApi.PcbApi_CreateRuleObject(ClearanceRule);
  SetScope(netRule, "InNet('X')");
  PcbApi.PcbApi_AddObjectToContainer(Board(), netRule);
  SetScope(clearance[0].handle, "all");
  EXPECT_EQ(Translator()->FindAllRule(ClearanceRule), clearance[0].handle);
  // The trailing space makes this a different scope: case is ignored, but blanks are not.
  SetScope(clearance[0].handle, "ALL ");
  EXPECT_EQ(Translator()->FindAllRule(ClearanceRule), nullptr);
  EXPECT_EQ(Translator()->FindAllRule(ComponentRotationsRule), nullptr);
}

// The board-wide rules hold the design's own values at 1/1200 inch, not the
// dialog's whole mils: the clearance the smallest spacing of the routing
// layers (12 units, 10 mil; the dialog's most used 16 units would be 13 mil),
// widths 10 and 48 units (8.3333 and 40 mil); solder mask and paste 4 and 2
// units beyond the top pad as the dialog derives them (3 and 2 mil).
TEST_F(NetsTest, SetupRulesUpdatesTheBoardWideRules) {
  fixture::MaxFileBuilder b;
  b.Header().Db({.inchFactor = 1.0 / 1200, .planeRules = {12, 24, 36}});
  b.NamedLayer("Conn", 0);
  b.Names({"TOP", "TOP", "TOP"}).Layer({.rules = {16, 16, 16, 16, 16, 12}});
  b.NamedLayer("BOTTOM").NamedLayer("INNER1").NamedLayer("SMTOP", 4).NamedLayer("SPTOP", 4);
  // Layers 1, 4 and 5 are TOP, SMTOP and SPTOP. One step in Square counts as 2 units of expansion:
  // 8 against 6 gives 4 units, 3.33 mil, and 7 against 6 gives 2 units, 1.67 mil, which round to
  // the 3 and 2 mil expected below.
  b.Name("PS").ThruCode({.layers = {{1, Square(6)}, {4, Square(8)}, {5, Square(7)}}});
  b.Names({"FP", "1"}).Footprint({.pads = {{.thruCode = 1}}});
  b.Names({"U1", "U1", "X"}).Component({.footprint = 1});
  b.Name("N").Net({.minWidth = 10, .maxWidth = 48, .routeFlags = 0x02});
  Ready(b);
  auto clearance = Rules(ClearanceRule);
  ASSERT_EQ(clearance.size(), 1u);
  SetScope(clearance[0].handle, "all");
  auto topology = Rules(RoutingTopologyRule);
  ASSERT_EQ(topology.size(), 1u);
  uint8_t two = 2;
  PcbApi.PcbApi_QueryRuleRoutingTopologyRule(SyncWrite, topology[0].handle, &two);
  size_t rulesBefore = Count(RuleObject);

  Translator()->SetupRules();
  EXPECT_EQ(Count(RuleObject), rulesBefore);  // all found, none made
  EXPECT_EQ(Clearance(clearance[0].handle), 10 * Mil);
  int32_t min = 0, max = 0;
  PcbApi.PcbApi_QueryRuleMaxMinWidthConstraint(SyncRead, Rules(MaxMinWidthRule)[0].handle, &min, &max);
  // 10 units are 8.3333 mil, kept to the host unit instead of being rounded to 8 mil.
  EXPECT_EQ(min, 83333);
  EXPECT_EQ(max, 40 * Mil);

  auto plane = Rules(PowerPlaneConnectStyleRule);
  ASSERT_EQ(plane.size(), 1u);
  uint8_t style = 9;
  int32_t relief = 0, conductors = 0, width = 0, gap = 0;
  PcbApi.PcbApi_QueryRulePowerPlaneConnectStyleRule(SyncRead, plane[0].handle, &style, &relief, &conductors, &width,
                                                    &gap);
  EXPECT_EQ(style, 0);
  EXPECT_EQ(relief, 30 * Mil);  // PlaneRuleValue3
  EXPECT_EQ(conductors, 4);
  EXPECT_EQ(width, 20 * Mil);  // PlaneRuleValue2
  EXPECT_EQ(gap, 10 * Mil);    // PlaneRuleValue1
  int32_t solder = 0, paste = 0;
  PcbApi.PcbApi_QueryRuleSolderMaskExpansionRule(SyncRead, Rules(SolderMaskExpansionRule)[0].handle, &solder);
  PcbApi.PcbApi_QueryRulePasteMaskExpansionRule(SyncRead, Rules(PasteMaskExpansionRule)[0].handle, &paste);
  EXPECT_EQ(solder, 3 * Mil);
  EXPECT_EQ(paste, 2 * Mil);
  // ElementsAre pins the whole report, so the clearance and width rules change without a line of
  // their own. The check has to come before the net pass, which adds its own lines.
  EXPECT_THAT(ImportEvents(),
              ElementsAre("Rule Added: Power Plane Connect Style Rule", "Rule Added: Solder Mask Expansion Rule",
                          "Rule Added: Paste Mask Expansion Rule"));
  // The board's topology (2) is the default the nets are held against: a
  // net routed that way gets no rule of its own.
  ASSERT_TRUE(Translator()->TranslateNets());
  EXPECT_TRUE(NetRules(RoutingTopologyRule, "N").empty());
}

// Defaults from the design: clearance 13 mil (16 units), paste 5 mil (6 units).
TEST_F(NetsTest, SetupRulesMakesMissingMaskRulesAndLeavesOthersAlone) {
  fixture::MaxFileBuilder b;
  b.Header().Db({.inchFactor = 1.0 / 1200});
  b.NamedLayer("Conn", 0);
  b.Names({"TOP", "TOP", "TOP"}).Layer({.rules = {16, 16, 16, 16, 16, 16}});
  b.NamedLayer("BOTTOM").NamedLayer("INNER1").NamedLayer("SPTOP", 4);
  // Layer 4 is SPTOP here, so 9 against 6 is a paste expansion of 6 units, 5 mil. The design has
  // no SMTOP layer, yet the solder mask rule is still made.
  b.Name("PS").ThruCode({.layers = {{1, Square(6)}, {4, Square(9)}}});
  b.Names({"FP", "1"}).Footprint({.pads = {{.thruCode = 1}}});
  b.Names({"U1", "U1", "X"}).Component({.footprint = 1});
  b.Name("N").Net({.routeFlags = 0x10});  // routed as topology 0
  Ready(b);
  // After this loop none of the five kinds has a board-wide rule. The two mask kinds and the plane
  // kind are then made anew, which accounts for the three extra rules; clearance and topology are
  // not.
  for (uint8_t kind : {SolderMaskExpansionRule, PasteMaskExpansionRule, PowerPlaneConnectStyleRule, ClearanceRule,
                       RoutingTopologyRule}) {
    for (const auto& r : Rules(kind)) SetScope(r.handle, "InNet('ELSEWHERE')");
  }
  uint8_t two = 2;
  // N's flag gives topology 0. If the default were taken from this rule, which is not board-wide,
  // 0 would differ from 2 and N would get a rule.
  PcbApi.PcbApi_QueryRuleRoutingTopologyRule(SyncWrite, Rules(RoutingTopologyRule)[0].handle, &two);
  size_t rulesBefore = Count(RuleObject);

  Translator()->SetupRules();
  EXPECT_EQ(Count(RuleObject), rulesBefore + 3);
  for (uint8_t kind : {SolderMaskExpansionRule, PasteMaskExpansionRule, PowerPlaneConnectStyleRule}) {
    EXPECT_NE(Translator()->FindAllRule(kind), nullptr) << int(kind);
  }
  int32_t paste = 0;
  PcbApi.PcbApi_QueryRulePasteMaskExpansionRule(SyncRead, Translator()->FindAllRule(PasteMaskExpansionRule), &paste);
  EXPECT_EQ(paste, 5 * Mil);
  EXPECT_EQ(Translator()->FindAllRule(ClearanceRule), nullptr);  // not made
  EXPECT_NE(Clearance(Rules(ClearanceRule)[0].handle), 13 * Mil);
  // Without a board-wide topology rule the default is 0, whatever another
  // topology rule holds: a net routed as 0 gets no rule of its own.
  ASSERT_TRUE(Translator()->TranslateNets());
  EXPECT_TRUE(NetRules(RoutingTopologyRule, "N").empty());
}

}  // namespace
