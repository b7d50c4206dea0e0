// The layer pass: layer bindings in the report, plane nets, extra planes,
// routing directions and the colours that follow.
#include <gmock/gmock.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "pcbmodel/board.h"
#include "pcbmodel/groups.h"
#include "pcbmodel/pcbapi_binding.h"
#include "translator_fixture.h"

namespace {

using ::testing::ElementsAre;

// Values for a layer record's type word. They are tested as bits, so a type such as 0x0102 still
// counts as a plane.
constexpr int16_t Etch = 1, Plane = 2, Documentation = 4;

// An attribute binding net number `net` to OrCAD layer `layer`.
fixture::AttributeFields PlaneNet(int16_t net, int16_t layer) {
  // The reader matches kind, major kind and minor kind together. The plane test below alters kind
  // or minorKind alone and expects each such record to be passed over.
  return {.kind = 12, .majorKind = 11, .minorKind = 6, .majorId = net, .minorId = layer};
}

// Each test appends records to the builder, calls LoadDesign, binds layers with MapLayer and then
// runs TranslateLayers. Bindings must be set before that call, because a layer without one counts
// as not imported. Results are read back from the host board or the report rather than from the
// translator, apart from the plane net queries.
class LayersTest : public TranslatorTest {
 protected:
  fixture::MaxFileBuilder Start() {
    fixture::MaxFileBuilder b;
    b.Header().Db({.inchFactor = 1.0 / 1000, .xMax = 12000, .yMax = 6000});
    return b;
  }
  // The board is a snapshot, so take it after TranslateLayers. Plane nets are not part of this
  // read: callers add SynchronisePlanes(SyncRead) before asking for them.
  std::unique_ptr<TPcbBoard> ReadBoard() {
    auto board = std::make_unique<TPcbBoard>(Board());
    board->Synchronise(SyncRead);
    return board;
  }
  // Walks the board's rules and stops at the first routing layers rule by returning false from the
  // callback. The answer is null when the board has none, which the rule deletion test relies on.
  tarsel::Handle RoutingLayersRule() {
    tarsel::Handle found = nullptr;
    ForEachHostObject(Board(), RuleObject, [&](tarsel::Handle h) {
      TPcbRuleEx rule(h);
      rule.Synchronise(SyncRead);
      // The leading :: is needed because this method has the same name as the rule kind constant
      // and would hide it.
      if (rule.RuleKind != ::RoutingLayersRule) return true;
      found = h;
      return false;
    });
    return found;
  }
  // Whether the connection pass takes the net of connection record i for
  // a plane net, as it asks for each via.
  bool OnPlane(int i) { return Translator()->IsPlaneNet(TOrcadConnectionRec(design->GetConnection(i)->Body())); }
  // One byte per host signal layer, indexed by layer number minus one: Top Layer (1) is
  // settings[0] and Bottom Layer (32) is settings[31].
  std::array<uint8_t, 32> RoutingSettings() {
    std::array<uint8_t, 32> settings{};
    tarsel::Handle rule = RoutingLayersRule();
    EXPECT_NE(rule, nullptr);
    PcbApi.PcbApi_QueryRuleRoutingLayersRule(SyncRead, rule, settings.data());
    return settings;
  }
};

TEST_F(LayersTest, ReportsEveryBindingUnderItsSection) {
  auto b = Start();
  b.NamedLayer("Conn", 0).NamedLayer("TOP", Etch).NamedLayer("DRILL", Documentation);
  LoadDesign(b);
  // Layer 0 (Conn) gets no binding on purpose, which yields its "is not imported" line.
  MapLayer(1, TopLayer);
  MapLayer(2, 37);
  // The progress bar is opened here so that its position can be read after the pass. It must be
  // read before Finish.
  PcbApi.PcbApi_Percent_Init(nullptr, 100);

  EXPECT_TRUE(Translator()->TranslateLayers());

  EXPECT_EQ(korvex::CurrentProgress().position, 3);  // one step per layer record
  PcbApi.PcbApi_Percent_Finish();
  EXPECT_THAT(ImportEvents(),
              ElementsAre("", "Import Events: Layer Information.", "", "    Orcad Layer Conn is not imported",
                          "    Orcad Layer TOP mapped to Tarsel Layer Top Layer",
                          "    Orcad Layer DRILL mapped to Tarsel Layer Top Solder Mask"));
  // Entries 0 to 2 are the blank, title and blank lines and 3 is Conn, so index 4 is the line for
  // TOP.
  EXPECT_EQ(report.ImportEvents[4].Level, 2);
  EXPECT_TRUE(ImportWarnings().empty());
}

// Nets count from 1 (VCC 1, GND 2) and layers from 0 (GNDPLANE 2, PWR 3, LOST 4). The two rejected
// attributes and the late duplicate all name VCC for layer 2, so reading GND there proves that
// none of them was taken.
TEST_F(LayersTest, PlaneTakesTheNetOfItsAttribute) {
  auto b = Start();
  b.Name("VCC").Net().Name("GND").Net();
  b.NamedLayer("Conn", 0)
      .NamedLayer("TOP", Etch)
      .NamedLayer("GNDPLANE", Plane)
      .NamedLayer("PWR", Plane)
      .NamedLayer("LOST", Plane);
  b.Attribute({.kind = 12, .majorKind = 11, .minorKind = 5, .majorId = 1, .minorId = 2});  // not a layer
  b.Attribute({.kind = 11, .majorKind = 11, .minorKind = 6, .majorId = 1, .minorId = 2});  // wrong kind
  b.Attribute(PlaneNet(2, 2));
  b.Attribute(PlaneNet(1, 2));  // a later one for the same layer: not taken
  b.Attribute(PlaneNet(1, 3));
  b.Attribute(PlaneNet(9, 4));  // no net 9
  b.Connection({.net = 1}).Connection({.net = 2});
  LoadDesign(b);
  MapLayer(2, InternalPlane1);
  // Internal Plane 4 is the last one that takes a net; one further gives the extra planes warning
  // tested below.
  MapLayer(3, InternalPlane1 + 3);  // Internal Plane 4
  MapLayer(4, InternalPlane1 + 1);

  Translator()->TranslateLayers();

  auto board = ReadBoard();
  board->SynchronisePlanes(SyncRead);
  EXPECT_EQ(board->GetPlaneNetName(1), "GND");
  EXPECT_EQ(board->GetPlaneNetName(4), "VCC");
  EXPECT_EQ(board->GetPlaneNetName(2), "(No Net)");
  EXPECT_TRUE(OnPlane(0));  // VCC
  EXPECT_TRUE(OnPlane(1));  // GND
  EXPECT_TRUE(ImportWarnings().empty());
}

// PlaneNetName answers from the attributes alone, so neither a layer mapping nor TranslateLayers
// is needed. The first attribute for a layer ends the search even if its net number is invalid:
// layer 1 finds net 0 and yields "(No Net)" although a valid binding to net 1 follows.
TEST_F(LayersTest, PlaneNetNameLooksUpTheFirstMatchingAttribute) {
  auto b = Start();
  b.Name("VCC").Net();
  b.NamedLayer("TOP", Etch).NamedLayer("P", Plane);
  b.Attribute(PlaneNet(0, 1));  // net numbers count from 1: the first match has none
  b.Attribute(PlaneNet(1, 1));
  b.Attribute(PlaneNet(1, 0));
  LoadDesign(b);
  EXPECT_EQ(Translator()->PlaneNetName(1), "(No Net)");
  EXPECT_EQ(Translator()->PlaneNetName(0), "VCC");
  EXPECT_EQ(Translator()->PlaneNetName(7), "(No Net)");
}

// Each of the four plane layers has a valid GND attribute, so the mapping alone decides that they
// are ignored. The same text is reported once per layer and not merged.
TEST_F(LayersTest, PlanesOffTheFirstFourInternalPlanesAreWarnedAndIgnored) {
  auto b = Start();
  b.Name("GND").Net();
  b.NamedLayer("P0", Plane).NamedLayer("P1", Plane).NamedLayer("P2", Plane).NamedLayer("P3", 0x0102);
  for (int16_t l = 0; l < 4; ++l) b.Attribute(PlaneNet(1, l));
  b.Connection({.net = 1});
  LoadDesign(b);
  MapLayer(0, 0);                   // not imported
  MapLayer(1, InternalPlane1 + 4);  // Internal Plane 5
  MapLayer(2, TopLayer);
  MapLayer(3, 0);  // plane bit in the low byte only

  Translator()->TranslateLayers();

  EXPECT_THAT(
      ImportWarnings(),
      ElementsAre("WARNING: Extra Internal Planes are ignored.", "WARNING: Extra Internal Planes are ignored.",
                  "WARNING: Extra Internal Planes are ignored.", "WARNING: Extra Internal Planes are ignored."));
  EXPECT_EQ(report.ImportWarningCount, 4);
  EXPECT_EQ(report.ImportWarnings[0].Level, 1);
  // An ignored plane must not mark its net either, or the connection pass would treat GND as a net
  // that a plane carries.
  EXPECT_FALSE(OnPlane(0));  // GND is on no plane
  auto board = ReadBoard();
  board->SynchronisePlanes(SyncRead);
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(board->GetPlaneNetName(n), "(No Net)") << n;
  EXPECT_EQ(board->InternalPlane(5)->NetName.Str(), "(No Net)");
}

// Layers are handled in record order, so B overwrites A's net on Internal Plane 1. The
// translator's own record of plane nets is added to and not replaced, which is why VCC still
// answers as a plane net although the host plane now carries GND.
TEST_F(LayersTest, SecondPlaneOnTheSameInternalPlaneReplacesTheFirst) {
  auto b = Start();
  b.Name("VCC").Net().Name("GND").Net();
  b.NamedLayer("A", Plane).NamedLayer("B", Plane);
  b.Attribute(PlaneNet(1, 0)).Attribute(PlaneNet(2, 1));
  b.Connection({.net = 1}).Connection({.net = 2});
  LoadDesign(b);
  MapLayer(0, InternalPlane1);
  MapLayer(1, InternalPlane1);

  Translator()->TranslateLayers();

  auto board = ReadBoard();
  board->SynchronisePlanes(SyncRead);
  EXPECT_EQ(board->GetPlaneNetName(1), "GND");
  // The first plane's net stays a plane net for the vias.
  EXPECT_TRUE(OnPlane(0));  // VCC
  EXPECT_TRUE(OnPlane(1));  // GND
}

// Each case gets its own layer, so one run covers the whole table. For example, direction 2 stands
// at index 1, goes to host layer 2 and must leave 10 in settings[1].
TEST_F(LayersTest, RoutingDirectionsFollowTheTable) {
  struct Case {
    uint8_t direction;
    int setting;  // -1: unchanged
  } cases[] = {{0, 3}, {2, 10}, {4, 2},  {5, 1},  {6, 4},  {7, 5},  {8, 6},
               {9, 7}, {10, 3}, {11, 8}, {12, 9}, {1, -1}, {3, -1}, {13, -1}};
  auto b = Start();
  for (const auto& c : cases) {
    b.Names({"L", "L", "L"});
    b.Layer({.type = Etch, .routingDirection = c.direction});
  }
  LoadDesign(b);
  // Layer i goes to host layer i + 1 (Top Layer, Mid Layer 1, ...).
  for (size_t i = 0; i < std::size(cases); ++i) MapLayer(i, static_cast<uint8_t>(i + 1));
  // Directions without a table entry must leave the rule's own value in place, so the defaults are
  // captured before the pass.
  const auto before = RoutingSettings();

  Translator()->TranslateLayers();

  const auto after = RoutingSettings();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const int expected = cases[i].setting < 0 ? before[i] : cases[i].setting;
    EXPECT_EQ(after[i], expected) << "direction " << int(cases[i].direction);
  }
  EXPECT_EQ(after[31], before[31]);  // the bottom layer has no OrCAD layer
}

TEST_F(LayersTest, OnlyImportedRoutingLayersOnSignalLayersGetADirection) {
  auto b = Start();
  b.Names({"A", "A", "A"}).Layer({.type = Etch, .routingDirection = 2});           // not imported
  b.Names({"B", "B", "B"}).Layer({.type = Etch, .routingDirection = 2});           // on an overlay
  // This layer is mapped to a signal layer, so its type alone keeps its direction out of
  // settings[0].
  b.Names({"C", "C", "C"}).Layer({.type = Documentation, .routingDirection = 2});  // not routing
  b.Names({"D", "D", "D"}).Layer({.type = Etch, .routingDirection = 12});          // bottom
  LoadDesign(b);
  MapLayer(0, 0);
  MapLayer(1, TopOverlay);
  MapLayer(2, TopLayer);
  MapLayer(3, BottomLayer);
  const auto before = RoutingSettings();

  Translator()->TranslateLayers();

  // Comparing the whole array also catches a write to a wrong slot. D alone may change something:
  // direction 12 gives setting 9 on layer 32.
  auto expected = before;
  expected[31] = 9;  // settings[0] is layer 1, settings[31] layer 32
  EXPECT_EQ(RoutingSettings(), expected);
}

TEST_F(LayersTest, NoRoutingLayersRuleSetsNothing) {
  auto b = Start();
  b.Names({"A", "A", "A"}).Layer({.type = Etch, .routingDirection = 2});
  LoadDesign(b);
  tarsel::Handle rule = RoutingLayersRule();
  ASSERT_NE(rule, nullptr);
  ASSERT_EQ(PcbApi.PcbApi_DeleteObjectFromContainer(Board(), rule), 0);
  // Looking again after the deletion makes sure that no second rule of this kind is left to
  // receive the directions.
  ASSERT_EQ(RoutingLayersRule(), nullptr);
  MapLayer(0, TopLayer);

  // A missing rule is no error: the pass still succeeds, warns about nothing and creates no rule
  // of its own.
  EXPECT_TRUE(Translator()->TranslateLayers());
  EXPECT_EQ(RoutingLayersRule(), nullptr);
  EXPECT_TRUE(ImportWarnings().empty());
}

TEST_F(LayersTest, LayersBeyondThirtyOnePositionsAreNotImported) {
  auto b = Start();
  b.Name("GND").Net();
  // The last layer is a plane with a GND attribute. It lies past the mappable positions, so it
  // must be warned about like any plane that is not imported.
  for (int i = 0; i < 33; ++i) b.NamedLayer("L" + std::to_string(i), i == 32 ? Plane : Etch);
  b.Attribute(PlaneNet(1, 32));
  LoadDesign(b);
  for (int i = 0; i < 31; ++i) MapLayer(i, TopLayer);

  Translator()->TranslateLayers();

  auto events = ImportEvents();
  // Three heading lines come first, then one line per layer, so layer i is found at events[3 + i].
  ASSERT_EQ(events.size(), 3u + 33u);
  EXPECT_EQ(events[3 + 30], "    Orcad Layer L30 mapped to Tarsel Layer Top Layer");
  EXPECT_EQ(events[3 + 31], "    Orcad Layer L31 is not imported");
  EXPECT_EQ(events[3 + 32], "    Orcad Layer L32 is not imported");
  EXPECT_THAT(ImportWarnings(), ElementsAre("WARNING: Extra Internal Planes are ignored."));
}

// Layers from position 31 on are never imported: each one that objects lie
// on is warned about once, however many objects it holds; an empty one is not.
TEST_F(LayersTest, EachLayerBeyondThirtyOneThatHoldsObjectsIsWarnedAboutOnce) {
  auto b = Start();
  for (int i = 0; i < 36; ++i) b.NamedLayer("L" + std::to_string(i), Etch);
  using V = fixture::VertexFields;
  // Layer 31: a routed segment and a text; 32: nothing; 33: an obstacle;
  // 34: a vertex of a chain on layer 1; 30: the last mappable one, in use.
  b.Connection({.vertices = {V{.x = 0, .layer = 31}, V{.x = 10, .layer = 31}, V{.x = 20}}});
  // The chain starts on layer 1, so looking at the first vertex alone would miss layer 34.
  b.Connection({.vertices = {V{.x = 0, .layer = 1}, V{.x = 10, .layer = 34}, V{.x = 20, .layer = 30}}});
  b.Name("O").Obstacle({.layer = 33, .points = {{.x = 0}, {.x = 10}}});
  b.Name("T").Text({.text = "T", .layer = 31});
  LoadDesign(b);

  Translator()->TranslateLayers();

  EXPECT_THAT(ImportWarnings(),
              ElementsAre("WARNING: Layer L31 (OrCAD layer 31) holds objects that are not imported.",
                          "          Only the first 31 OrCAD layers can be mapped to Tarsel layers.",
                          "WARNING: Layer L33 (OrCAD layer 33) holds objects that are not imported.",
                          "          Only the first 31 OrCAD layers can be mapped to Tarsel layers.",
                          "WARNING: Layer L34 (OrCAD layer 34) holds objects that are not imported.",
                          "          Only the first 31 OrCAD layers can be mapped to Tarsel layers."));
  // Six lines but three warnings: the indented second line of each is not counted. The warnings
  // come in layer order, although the obstacle on 33 was added after the chain on 34.
  EXPECT_EQ(report.ImportWarningCount, 3);
}

TEST_F(LayersTest, ColoursAreAppliedAtTheEnd) {
  auto b = Start();
  b.NamedLayer("TOP", Etch);
  b.Color({.kind = 1, .layer = 0, .value = 0x10000123});
  LoadDesign(b);
  MapLayer(0, TopLayer);
  // Must be set before TranslateLayers, which applies the colours itself as its last step.
  options.UseOrcadColours = true;

  Translator()->TranslateLayers();

  auto board = ReadBoard();
  EXPECT_EQ(board->LayerObject(TopLayer)->IsDisplayed, 0);
  // The leading digit of 0x10000123 does not reach the stored colour; the layer ends up hidden
  // with colour 0x123.
  EXPECT_EQ(board->LayerColours[TopLayer], 0x123);
}

}  // namespace
