// The component pass: components, pads and their stacks, pad nets, footprint
// drawings and texts, component classes, and records that name missing ones.
#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "host/korvex/inspect.h"
#include "orcad/orcad_loader.h"
#include "pcbmodel/board.h"
#include "pcbmodel/groups.h"
#include "pcbmodel/host_progress.h"
#include "pcbmodel/layers.h"
#include "pcbmodel/objects.h"
#include "pcbmodel/pcbapi_binding.h"
#include "report/report_sinks.h"
#include "translator_fixture.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::UnorderedElementsAre;

namespace {

// OrCAD layer positions of the test designs and the host layers they map to.
constexpr int PosTop = 1, PosBottom = 2, PosInner1 = 3, PosInner2 = 4, PosDrill = 5, PosInner3 = 6, PosSilkTop = 7,
              PosSilkBottom = 8;

// A test starts from Design(), appends records, calls LoadAndMap() and then runs the whole pass or
// a single step of the translator. What came out is read back from the host's board through
// Objects(), Members() and Read(), and the warnings and events from the report. Record numbers
// such as a component's footprint or a pad's stack count from 1 in the order the test writes them.
class ComponentsTest : public TranslatorTest {
 protected:
  // 1/1200 inch per unit: 12 units are 10 mil, 100000 host units.
  fixture::MaxFileBuilder Design() {
    fixture::MaxFileBuilder b;
    b.Header().Db({.inchFactor = 1.0 / 1200, .xMax = 12000, .yMax = 12000});
    // The order of these calls gives the layers their positions: "Conn" takes position 0, so that
    // TOP falls on PosTop, which is 1, and SSBOT as the ninth layer on PosSilkBottom, which is 8.
    // A layer put in between would shift the ones after it away from their constants.
    b.NamedLayer("Conn").NamedLayer("TOP").NamedLayer("BOTTOM").NamedLayer("INNER1");
    b.NamedLayer("INNER2").NamedLayer("DRILL").NamedLayer("INNER3");
    // The two silkscreen layers name each other as opposites. The tests of bottom-side parts rely
    // on this pair, since a drawing or text is moved to the other side through its layer's
    // opposite.
    b.Names({"SSTOP", "SSTOP", "SSTOP"}).Layer({.type = 4, .opposite = PosSilkBottom});
    b.Names({"SSBOT", "SSBOT", "SSBOT"}).Layer({.type = 4, .opposite = PosSilkTop});
    return b;
  }
  // Loads first, as the map is kept by the layer positions of the loaded design. PosDrill lies
  // between the inner layers, so position 6, not 5, is the third mid layer.
  void LoadAndMap(fixture::MaxFileBuilder& b) {
    LoadDesign(b);
    MapLayer(PosTop, TopLayer);
    MapLayer(PosBottom, BottomLayer);
    MapLayer(PosInner1, MidLayer1);
    MapLayer(PosInner2, MidLayer1 + 1);
    MapLayer(PosDrill, DrillGuide);
    MapLayer(PosInner3, MidLayer1 + 2);
    MapLayer(PosSilkTop, TopOverlay);
    MapLayer(PosSilkBottom, BottomOverlay);
  }
  // The footprint counts from 1, the pad within it from 0: PadEntry(1, 0) is the first pad of the
  // first footprint.
  TOrcadPadEntry PadEntry(int footprint, int k) {
    return TOrcadFootprintRec(design->GetFootprint(footprint)->Body()).Pad(k);
  }
  // Builds one pad without running the pass, so no component is needed. Null when the translator
  // makes none. The object it returned is used for its handle alone; the fields come from a second
  // read of the host object.
  std::unique_ptr<TPcbPad> BuiltPad(int footprint, int k) {
    std::unique_ptr<TPcbPad> made(Translator()->BuildPad(PadEntry(footprint, k)));
    if (!made) return nullptr;
    return Read<TPcbPad>(made->Handle);  // what the host holds
  }
  // The objects of one kind inside a container, which may be a component or a net, in the order
  // the host lists them. The callback returns true to go on to the next object.
  std::vector<tarsel::Handle> Members(tarsel::Handle container, uint8_t kind) {
    std::vector<tarsel::Handle> found;
    ForEachHostObject(container, kind, [&](tarsel::Handle h) {
      found.push_back(h);
      return true;
    });
    return found;
  }
  std::vector<std::unique_ptr<TPcbComponent>> Components() {
    std::vector<std::unique_ptr<TPcbComponent>> out;
    for (auto h : Objects(ComponentObject)) out.push_back(Read<TPcbComponent>(h));
    return out;
  }
  // Looks a component up by the text of its designator, not by a field of its own. The list from
  // Components() is made for this call, so the match is moved out of it and belongs to the caller;
  // null when no component has the name.
  std::unique_ptr<TPcbComponent> ComponentNamed(const std::string& designator) {
    for (auto& c : Components())
      if (GetObjectText(c->NameText) == designator) return std::move(c);
    return nullptr;
  }
  using ClassList = std::multiset<std::pair<std::string, std::vector<std::string>>>;
  // The board's classes: name and member names.
  ClassList Classes() {
    ClassList out;
    for (auto h : Objects(ClassObject)) {
      TPCBObjectClass cls(h);
      // The read fills the name and members from the host object, so it has to come before either
      // is used.
      cls.Synchronise(SyncRead);
      std::vector<std::string> members;
      for (const auto& m : cls.Members) members.push_back(m.Name);
      out.insert({cls.Name.Str(), members});
    }
    return out;
  }
  int64_t ProgressPosition() { return korvex::CurrentProgress().position; }
  // Opens a progress run, so that steps have a bar to advance. Tests take ProgressPosition()
  // before and after the pass and compare the difference, which leaves them independent of where
  // the bar stood.
  void StartProgress() {
    tarsel::ShortString caption("test");
    PcbApi.PcbApi_Percent_Init(&caption, 100000);
  }
};

// --- pad stacks ---------------------------------------------------------------------

struct StackCase {
  // The first two fields build a pad stack; the others are what must come out of it: the stack's
  // class, and the layer, sizes and state byte of a pad that uses it.
  const char* name;
  std::map<int, fixture::PadShapeFields> layers;
  int cls;
  uint8_t layer;
  // A Square(n) pad reaches n units to each side and is 2n wide: Square(6) is 12 units or 100000,
  // Square(3) is 50000, and a drill of Square(2) is 4 units, 33333.3, rounded to 33333.
  int32_t top, mid, bottom, hole;  // X sizes in host units
  uint8_t stateByte;
};

TEST_F(ComponentsTest, PadStacksReduceToTopMiddleAndBottom) {
  const std::vector<StackCase> cases = {
      {"top only", {{PosTop, Square(6)}}, 0, TopLayer, 100000, 100000, 100000, 0, 0},
      {"bottom only", {{PosBottom, Square(3)}}, 1, BottomLayer, 50000, 50000, 50000, 0, 0},
      {"uniform through",
       {{PosTop, Square(6, 2)},
        {PosBottom, Square(6, 2)},
        {PosInner1, Square(6, 2)},
        {PosInner2, Square(6, 2)},
        {PosDrill, Square(3)}},
       2,
       MultiLayer,
       100000,
       100000,
       100000,
       50000,
       0},
      // Inner pads 9, 3 and 6 units: the smallest non-zero one is the middle.
      {"full stack",
       {{PosTop, Square(6)},
        {PosBottom, Square(12)},
        {PosInner1, Square(9)},
        {PosInner2, Square(3)},
        {PosInner3, Square(6)},
        {PosDrill, Square(2)}},
       3,
       MultiLayer,
       100000,
       50000,
       200000,
       33333,
       1},
      // Equal sizes, but one shape differs: not uniform.
      {"shapes differ",
       {{PosTop, Square(6, 1)}, {PosBottom, Square(6, 2)}, {PosInner1, Square(6, 1)}, {PosDrill, Square(3)}},
       3,
       MultiLayer,
       100000,
       100000,
       100000,
       50000,
       1},
      // No shape on any layer, no drill: no through-hole pad.
      {"empty", {}, 0, TopLayer, 0, 0, 0, 0, 0},
  };
  auto b = Design();
  for (const auto& c : cases) b.Name(c.name).ThruCode({.layers = c.layers});
  std::vector<fixture::PadFields> pads;
  for (size_t i = 0; i < cases.size(); ++i) pads.push_back({.thruCode = static_cast<int16_t>(i + 1)});
  b.Names({"FP", "1", "2", "3", "4", "5", "6"}).Footprint({.pads = pads});
  LoadAndMap(b);

  for (size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Translator()->ClassifyPadStack(TOrcadThruCodeRec(design->GetThruCode(int(i) + 1)->Body())), c.cls);
    auto pad = BuiltPad(1, int(i));
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->Layer, c.layer);
    EXPECT_EQ(pad->TopXSize, c.top);
    EXPECT_EQ(pad->TopYSize, c.top);
    EXPECT_EQ(pad->MidXSize, c.mid);
    EXPECT_EQ(pad->MidYSize, c.mid);
    EXPECT_EQ(pad->BotXSize, c.bottom);
    EXPECT_EQ(pad->HoleSize, c.hole);
    EXPECT_EQ(pad->PadFlag, 1);
    EXPECT_EQ(pad->StateByte, c.stateByte);
    EXPECT_EQ(pad->Name.Str(), std::to_string(i + 1));
  }
  // Asked again in another order, each stack twice running and then
  // alternating with the others: every stack keeps its own class.
  for (size_t round = 0; round < 2; ++round) {
    for (size_t k = 0; k < 2 * cases.size(); ++k) {
      const size_t i = round == 0 ? cases.size() - 1 - k / 2 : (k * 5) % cases.size();
      EXPECT_EQ(Translator()->ClassifyPadStack(TOrcadThruCodeRec(design->GetThruCode(int(i) + 1)->Body())),
                cases[i].cls)
          << cases[i].name;
    }
  }
}

// A stack that Layout drills without plating (flags bit 0x02) marks its
// pads' holes so; any other pad, and a surface pad of such a stack, stays
// plated as the host makes it.
TEST_F(ComponentsTest, AStackLayoutDoesNotPlateMarksItsPadsHolesSo) {
  const struct {
    const char* name;
    uint8_t flags;
    bool drilled;
    uint8_t plated;
  } cases[] = {
      {"mounting hole", 0x02, true, 0},
      {"other flags too", 0x0a, true, 0},
      {"plated", 0x08, true, 1},
      {"surface", 0x02, false, 1},
  };
  auto b = Design();
  for (const auto& c : cases) {
    std::map<int, fixture::PadShapeFields> layers = {{PosTop, Square(6)}, {PosBottom, Square(6)}};
    if (c.drilled)
      layers[PosDrill] = Square(6);
    else
      layers.erase(PosBottom);
    b.Name(c.name).ThruCode({.flags = c.flags, .layers = layers});
  }
  std::vector<fixture::PadFields> pads;
  for (size_t i = 0; i < std::size(cases); ++i) pads.push_back({.thruCode = static_cast<int16_t>(i + 1)});
  b.Names({"FP", "1", "2", "3", "4"}).Footprint({.pads = pads});
  LoadAndMap(b);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    std::unique_ptr<TPcbPad> made(Translator()->BuildPad(PadEntry(1, int(i))));
    ASSERT_NE(made, nullptr);
    uint8_t plated = 7;
    ASSERT_EQ(PcbApi.PcbApi_QueryPadPlated(SyncRead, made->Handle, &plated), 0);
    EXPECT_EQ(plated, cases[i].plated);
    PcbApi.PcbApi_DestroyObject(made->Handle);
  }
}

// A drilled stack opens the solder mask on the sides whose mask layer it
// holds a shape on (its paste is left as the host makes it); a surface pad
// opens the mask and the paste of its own side where its stack holds them,
// closed (0) or open (3) whole.
TEST_F(ComponentsTest, AStackOpensTheMaskAndPasteWhereItHoldsAShapeOnThem) {
  constexpr int PosMaskTop = 9, PosMaskBottom = 10, PosPasteTop = 11, PosPasteBottom = 12;
  const struct {
    const char* name;
    std::vector<int> copper, openings;
    uint8_t mask, paste;
  } cases[] = {
      {"covered", {PosTop, PosBottom, PosDrill}, {}, 0, 3},
      {"top open", {PosTop, PosBottom, PosDrill}, {PosMaskTop, PosPasteTop}, 1, 3},
      {"bottom open", {PosTop, PosBottom, PosDrill}, {PosMaskBottom}, 2, 3},
      {"both open", {PosTop, PosBottom, PosDrill}, {PosMaskTop, PosMaskBottom}, 3, 3},
      {"surface, mask and paste", {PosTop}, {PosMaskTop, PosPasteTop}, 3, 3},
      {"surface, neither", {PosTop}, {}, 0, 0},
      {"surface, mask only", {PosTop}, {PosMaskTop, PosPasteBottom}, 3, 0},
      {"surface, paste only", {PosTop}, {PosPasteTop, PosMaskBottom}, 0, 3},
      {"bottom surface, its side's", {PosBottom}, {PosMaskBottom, PosPasteBottom}, 3, 3},
      {"bottom surface, the top's", {PosBottom}, {PosMaskTop, PosPasteTop}, 0, 0},
  };
  auto b = Design();
  b.Names({"SMTOP", "SMTOP", "SMTOP"}).Layer({.type = 4, .opposite = PosMaskBottom});
  b.Names({"SMBOT", "SMBOT", "SMBOT"}).Layer({.type = 4, .opposite = PosMaskTop});
  b.Names({"SPTOP", "SPTOP", "SPTOP"}).Layer({.type = 4, .opposite = PosPasteBottom});
  b.Names({"SPBOT", "SPBOT", "SPBOT"}).Layer({.type = 4, .opposite = PosPasteTop});
  for (const auto& c : cases) {
    std::map<int, fixture::PadShapeFields> layers;
    for (int l : c.copper) layers[l] = Square(l == PosDrill ? 3 : 6);
    for (int m : c.openings) layers[m] = Square(m == PosPasteTop || m == PosPasteBottom ? 9 : 7);
    b.Name(c.name).ThruCode({.layers = layers});
  }
  std::vector<fixture::PadFields> pads;
  for (size_t i = 0; i < std::size(cases); ++i) pads.push_back({.thruCode = static_cast<int16_t>(i + 1)});
  b.Names({"FP", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}).Footprint({.pads = pads});
  LoadDesign(b);
  MapLayer(PosTop, TopLayer);
  MapLayer(PosBottom, BottomLayer);
  MapLayer(PosDrill, DrillGuide);
  MapLayer(PosMaskTop, TopSolder);
  MapLayer(PosMaskBottom, BottomSolder);
  MapLayer(PosPasteTop, TopPaste);
  MapLayer(PosPasteBottom, BottomPaste);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    std::unique_ptr<TPcbPad> made(Translator()->BuildPad(PadEntry(1, int(i))));
    ASSERT_NE(made, nullptr);
    uint8_t mask = 7, paste = 7;
    ASSERT_EQ(PcbApi.PcbApi_QueryPadMaskOpening(SyncRead, made->Handle, &mask), 0);
    ASSERT_EQ(PcbApi.PcbApi_QueryPadPasteOpening(SyncRead, made->Handle, &paste), 0);
    EXPECT_EQ(mask, cases[i].mask);
    EXPECT_EQ(paste, cases[i].paste);
    // A surface pad's paste of another size than its copper (15 mil, not 10) is kept on its
    // side's paste layer.
    const bool surface = cases[i].copper.size() == 1, bottom = cases[i].copper[0] == PosBottom;
    int32_t x = -1, y = -1;
    ASSERT_EQ(PcbApi.PcbApi_QueryPadOrViaSizeOnLayer(made->Handle, bottom ? BottomPaste : TopPaste, &x, &y), 0);
    const int32_t want = surface && cases[i].paste ? 150000 : 0;
    EXPECT_EQ(x, want);
    EXPECT_EQ(y, want);
    PcbApi.PcbApi_DestroyObject(made->Handle);
  }
}

// A stack without any pad, and one with copper on both sides but no drill,
// are each warned about once, however many pads use them; a stack with a
// drill, or on one side only, is not.
TEST_F(ComponentsTest, PadStacksWithoutPadOrDrillAreWarnedAboutOncePerStack) {
  auto b = Design();
  b.Name("EMPTY").ThruCode({});
  b.Name("NODRILL").ThruCode({.layers = {{PosTop, Square(6, 2)}, {PosBottom, Square(6, 2)}, {PosInner1, Square(8)}}});
  b.Name("DRILLED").ThruCode({.layers = {{PosTop, Square(6)}, {PosBottom, Square(6)}, {PosDrill, Square(3)}}});
  b.Name("SMD").ThruCode({.layers = {{PosTop, Square(6)}}});
  b.Names({"FP", "1", "2", "3", "4", "5"})
      .Footprint({.pads = {{.thruCode = 1},
                           {.x = 24, .thruCode = 2},
                           {.x = 48, .thruCode = 3},
                           {.x = 72, .thruCode = 4},
                           {.x = 96, .thruCode = 1}}});
  b.Names({"J1", "J1", "X"}).Component({.footprint = 1});
  b.Names({"J2", "J2", "X"}).Component({.x = 1200, .sideFlags = 0x02, .footprint = 1});
  LoadAndMap(b);

  Translator()->TranslateComponents();

  // An empty stack's pads lie on their part's side: J1's on top, J2's below.
  std::map<std::string, std::vector<int>> emptyPadLayers;
  for (auto h : Objects(ComponentObject)) {
    const std::string designator = GetObjectText(Read<TPcbComponent>(h)->NameText);
    for (auto p : Members(h, PadObject)) {
      auto pad = Read<TPcbPad>(p);
      if (pad->TopXSize == 0) emptyPadLayers[designator].push_back(pad->Layer);
    }
  }
  EXPECT_EQ(emptyPadLayers["J1"], (std::vector<int>{TopLayer, TopLayer}));
  EXPECT_EQ(emptyPadLayers["J2"], (std::vector<int>{BottomLayer, BottomLayer}));
  EXPECT_THAT(ImportWarnings(),
              ElementsAre("WARNING: Pad stack EMPTY holds no pad on any layer.",
                          "          Its pads are made without size and hole on their part's side.",
                          "WARNING: Pad stack NODRILL has copper on several layers but no drill.",
                          "          Its pads are made as surface pads on each side that has copper."));
  EXPECT_EQ(report.ImportWarningCount, 2);
  // No pad is a Multi Layer pad without hole: the undrilled stack's pad 2 is
  // a surface pad on each side, each of its side's size (12 and 12 units: 10 mil).
  int multiWithoutHole = 0;
  std::multiset<std::tuple<std::string, int, int32_t>> undrilled;
  for (auto h : Objects(ComponentObject))
    for (auto p : Members(h, PadObject)) {
      auto pad = Read<TPcbPad>(p);
      if (pad->Layer == MultiLayer && pad->HoleSize == 0) ++multiWithoutHole;
      if (pad->Name.Str() == "2")
        undrilled.insert({GetObjectText(Read<TPcbComponent>(h)->NameText), pad->Layer, pad->TopXSize});
    }
  EXPECT_EQ(multiWithoutHole, 0);
  EXPECT_EQ(undrilled, (std::multiset<std::tuple<std::string, int, int32_t>>{{"J1", TopLayer, 100000},
                                                                             {"J1", BottomLayer, 100000},
                                                                             {"J2", TopLayer, 100000},
                                                                             {"J2", BottomLayer, 100000}}));
}

// A stack with copper and no drill on one side only (inner pads do not make a
// hole) gives a surface pad on that side with that side's size and shape.
TEST_F(ComponentsTest, AnUndrilledStackWithBottomCopperOnlyGivesABottomPad) {
  auto b = Design();
  b.Name("BOTTOMONLY")
      .ThruCode({.layers = {{PosBottom, {.left = 6, .below = 3, .right = 18, .above = 3, .shape = 2}},
                            {PosInner1, Square(8)}}});
  b.Names({"FP", "1"}).Footprint({.pads = {{.x = 120, .thruCode = 1}}});
  b.Names({"U1", "U1", "X"}).Component({.footprint = 1});
  LoadAndMap(b);

  Translator()->TranslateComponents();

  auto pads = Members(ComponentNamed("U1")->Handle, PadObject);
  ASSERT_EQ(pads.size(), 1u);
  auto pad = Read<TPcbPad>(pads[0]);
  EXPECT_EQ(pad->Layer, BottomLayer);
  EXPECT_EQ(pad->HoleSize, 0);
  EXPECT_EQ(std::make_tuple(pad->TopXSize, pad->TopYSize, pad->BotXSize, pad->BotYSize),
            std::make_tuple(200000, 50000, 200000, 50000));
  EXPECT_EQ(pad->BotShape, 2);
  EXPECT_EQ(pad->X, 1000000 + 50000);  // the centre of the bottom shape
}

TEST_F(ComponentsTest, FullStackWarnsOncePerLargerInnerPadMetAfterASmaller) {
  auto b = Design();
  // Mid-Layer 1: 9, Mid-Layer 2: 3 (the middle), Mid-Layer 3: 6 (larger, warned).
  b.Name("PS1").ThruCode({.layers = {{PosTop, Square(6)},
                                     {PosBottom, Square(6)},
                                     {PosInner1, Square(9)},
                                     {PosInner2, Square(3)},
                                     {PosInner3, Square(6)}}});
  b.Names({"FP", "1"}).Footprint({.pads = {{.thruCode = 1}}});
  LoadAndMap(b);

  TOrcadThruCodeRec stack(design->GetThruCode(1)->Body());
  EXPECT_EQ(Translator()->MiddleLayerOf(stack), PosInner2);
  ASSERT_THAT(
      ImportWarnings(),
      ElementsAre("WARNING: Pad size on layer " + LayerToDisplayName(MidLayer1 + 2) + " on pad PS1is different.",
                  "          The pad stack information can not be translated for that layer."));
  EXPECT_EQ(report.ImportWarningCount, 1);
}

// Pads that share a stack are made alike, whichever stack the pad before
// had; a stack whose inner pads are warned about warns for every pad.
TEST_F(ComponentsTest, PadsOfOneStackAreMadeAlikeAndEachWarns) {
  auto b = Design();
  b.Name("SMD").ThruCode({.layers = {{PosTop, Square(6, 2)}}});
  b.Name("WARN").ThruCode({.layers = {{PosTop, Square(6)},
                                      {PosBottom, Square(7)},
                                      {PosInner1, Square(9)},
                                      {PosInner2, Square(3)},
                                      {PosInner3, Square(6)},
                                      {PosDrill, Square(3)}}});
  b.Name("THRU").ThruCode(
      {.layers = {{PosTop, Square(5)}, {PosBottom, Square(5)}, {PosInner1, Square(5)}, {PosDrill, Square(2)}}});
  b.Name("FULL").ThruCode(
      {.layers = {{PosTop, Square(8)}, {PosBottom, Square(4)}, {PosInner1, Square(6)}, {PosDrill, Square(2)}}});
  const int stacks[] = {1, 1, 2, 2, 3, 1, 2, 4, 4, 3, 1};
  std::vector<fixture::PadFields> pads;
  for (size_t i = 0; i < std::size(stacks); ++i)
    pads.push_back({.x = 12 * static_cast<int32_t>(i), .thruCode = static_cast<int16_t>(stacks[i])});
  b.Names({"FP", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}).Footprint({.pads = pads});
  b.Names({"J1", "J1", "X"}).Component({.footprint = 1});
  b.Names({"J2", "J2", "X"}).Component({.x = 1200, .footprint = 1});
  LoadAndMap(b);

  Translator()->TranslateComponents();

  auto fields = [](const TPcbPad& p) {
    return std::make_tuple(p.Layer, p.TopXSize, p.TopYSize, p.MidXSize, p.MidYSize, p.BotXSize, p.BotYSize, p.HoleSize,
                           p.TopShape, p.MidShape, p.BotShape, p.Rotation, p.PadFlag, p.StateByte);
  };
  std::map<int, decltype(fields(TPcbPad()))> byStack;
  size_t seen = 0;
  for (auto h : Objects(ComponentObject)) {
    const auto members = Members(h, PadObject);
    ASSERT_EQ(members.size(), std::size(stacks));
    for (size_t i = 0; i < members.size(); ++i, ++seen) {
      auto pad = Read<TPcbPad>(members[i]);
      const auto made = fields(*pad);
      const auto [at, first] = byStack.emplace(stacks[i], made);
      if (!first) {
        EXPECT_EQ(made, at->second) << "pad " << i + 1 << " of stack " << stacks[i];
      }
    }
  }
  EXPECT_EQ(seen, 2 * std::size(stacks));
  EXPECT_EQ(std::get<0>(byStack[1]), TopLayer);
  EXPECT_EQ(std::get<13>(byStack[2]), 1);  // full stacks
  EXPECT_EQ(std::get<13>(byStack[4]), 1);
  EXPECT_EQ(std::get<13>(byStack[3]), 0);
  // Three pads of the warned stack in each of the two parts.
  EXPECT_EQ(report.ImportWarningCount, 6);
  const std::string headline =
      "WARNING: Pad size on layer " + LayerToDisplayName(MidLayer1 + 2) + " on pad WARNis different.";
  const auto warnings = ImportWarnings();
  EXPECT_EQ(std::count(warnings.begin(), warnings.end(), headline), 6);
}

// An inner layer without a pad must not count as the smallest, or its zero would beat every real
// pad. Here the 6 on the second mid layer is the first real size and becomes the middle, and the 9
// after it is larger and gives the one warning.
TEST_F(ComponentsTest, MiddleLayerTakesTheFirstNonZeroInnerPadAfterAnEmptyOne) {
  auto b = Design();
  // Mid-Layer 1 empty, Mid-Layer 2: 6, Mid-Layer 3: 9 (larger, warned).
  b.Name("PS").ThruCode({.layers = {{PosTop, Square(6)}, {PosInner2, Square(6)}, {PosInner3, Square(9)}}});
  LoadAndMap(b);
  EXPECT_EQ(Translator()->MiddleLayerOf(TOrcadThruCodeRec(design->GetThruCode(1)->Body())), PosInner2);
  EXPECT_EQ(report.ImportWarningCount, 1);
}

TEST_F(ComponentsTest, AsymmetricPadMovesItsCentreToTheMiddleOfItsExtents) {
  auto b = Design();
  b.Name("A").ThruCode({.layers = {{PosTop, {.left = 10, .below = 0, .right = 30, .above = 6, .shape = 1}}}});
  b.Name("S").ThruCode({.layers = {{PosTop, {.left = 10, .below = 10, .right = 10, .above = 10}}}});
  b.Names({"FP", "1", "2"})
      .Footprint({.pads = {{.x = 120, .y = -120, .thruCode = 1}, {.x = 120, .y = -120, .thruCode = 2}}});
  LoadAndMap(b);

  auto shifted = BuiltPad(1, 0);
  ASSERT_NE(shifted, nullptr);
  // ConvertCoord(20) is 166667; half of it, 83333.5, rounds to the even 83334.
  EXPECT_EQ(shifted->X, 1000000 + 83334);
  EXPECT_EQ(shifted->Y, -1000000 + 25000);
  EXPECT_EQ(shifted->TopXSize, Translator()->ConvertCoord(40));
  auto centred = BuiltPad(1, 1);
  EXPECT_EQ(centred->X, 1000000);
  EXPECT_EQ(centred->Y, -1000000);
}

TEST(PadShape, OrcadShapesMapToHostShapes) {
  const std::pair<uint8_t, uint8_t> table[] = {{0, 0}, {1, 1}, {2, 2}, {3, 1}, {4, 2},  {5, 4},
                                               {6, 4}, {7, 4}, {8, 0}, {9, 1}, {255, 1}};
  for (auto [orcad, host] : table) EXPECT_EQ(TOrcadTranslator::PadShape(orcad), host) << int(orcad);
}

// --- the pass -----------------------------------------------------------------------

TEST_F(ComponentsTest, ComponentsArePlacedWithTheirTextsPadsAndPinTypes) {
  auto b = Design();
  b.Name("PS").ThruCode({.layers = {{PosTop, Square(6)}}});
  b.Names({"BASEFP", "1"}).Footprint({.pads = {{.thruCode = 1}}});
  b.Names({"VARIANT", "1", "2", "3", "4"})
      .Footprint({.pads = {{.x = 0, .thruCode = 1},
                           {.x = 12, .thruCode = 1},
                           {.x = 24, .thruCode = 1},
                           {.x = 36, .thruCode = 1}},
                  .baseFootprint = 1});
  b.Names({"PKG", "a", "a", "b", "b", "c", "c", "d", "d"})
      .Package({.pins = {{.pinType = 1}, {.pinType = 2}, {.pinType = 4}, {.pinType = 3}}});
  b.Names({"U1", "U1", "74HC00"})
      .Component({.x = 1200, .y = 2400, .placeFlags = 0x10, .footprint = 2, .rotation = 5400, .package = 1});
  b.Names({"U2", "U2", "10K"}).Component({.sideFlags = 0x02, .footprint = 1});
  LoadAndMap(b);
  StartProgress();
  const int64_t before = ProgressPosition();

  EXPECT_TRUE(Translator()->TranslateComponents());

  auto u1 = ComponentNamed("U1");
  ASSERT_NE(u1, nullptr);
  EXPECT_EQ(u1->X, 10000000);  // 1000 mil
  EXPECT_EQ(u1->Y, 20000000);
  EXPECT_DOUBLE_EQ(u1->Rotation, 90.0);
  EXPECT_EQ(u1->Layer, TopLayer);
  EXPECT_EQ(u1->StateByte, 0);
  EXPECT_EQ(u1->Pattern.Str(), "BASEFP");  // the base footprint names the pattern
  EXPECT_EQ(GetObjectText(u1->CommentText), "74HC00");
  EXPECT_EQ(Read<TPcbText>(u1->NameText)->Layer, TopOverlay);
  std::vector<int> pinTypes;
  for (auto h : Members(u1->Handle, PadObject)) pinTypes.push_back(Read<TPcbPad>(h)->PinType);
  EXPECT_THAT(pinTypes, UnorderedElementsAre(2, 0, 1, 0));  // OrCAD 1, 2, 4 and 3

  auto u2 = ComponentNamed("U2");
  ASSERT_NE(u2, nullptr);
  EXPECT_EQ(u2->Layer, BottomLayer);
  EXPECT_EQ(Read<TPcbText>(u2->NameText)->Layer, BottomOverlay);
  EXPECT_EQ(Read<TPcbText>(u2->CommentText)->Layer, BottomOverlay);
  EXPECT_EQ(Members(u2->Handle, PadObject).size(), 1u);

  EXPECT_THAT(ImportEvents(), Contains("Component Added: U1"));
  EXPECT_THAT(ImportEvents(), Contains("Component Pad Added: 4"));
  EXPECT_THAT(ImportEvents(), Contains("Import Events: Component Infomation."));
  // One step per component; no connections, so the pad nets add nothing.
  EXPECT_EQ(ProgressPosition() - before, 2);
}

// A connection names two pairs of component and pin, and a pad takes the net of the first
// connection in which either pair is its own. The third connection names pads 1 and 2 once more,
// with net 3, and must change neither. Component 7 doesn't exist and stands for an end that
// matches no pad.
TEST_F(ComponentsTest, PadsJoinTheNetOfTheirFirstConnection) {
  auto b = Design();
  b.Name("PS").ThruCode({.layers = {{PosTop, Square(6)}}});
  b.Names({"FP", "1", "2", "3"}).Footprint({.pads = {{.thruCode = 1}, {.thruCode = 1}, {.thruCode = 1}}});
  b.Names({"U1", "U1", "X"}).Component({.footprint = 1});
  b.Connection({.component1 = 7, .component2 = 1, .pin1 = 7, .pin2 = 2, .net = 2});
  b.Connection({.component1 = 1, .component2 = 7, .pin1 = 1, .pin2 = 7, .net = 1});
  b.Connection({.component1 = 1, .component2 = 1, .pin1 = 2, .pin2 = 1, .net = 3});
  for (const char* name : {"N1", "N2", "N3"}) b.Name(name).Net();
  LoadAndMap(b);
  // The nets have to be made before the components, since a pad is given the host handle of its
  // net.
  ASSERT_TRUE(Translator()->TranslateNets());
  tarsel::Handle net1 = Translator()->NetHandle(1);
  tarsel::Handle net2 = Translator()->NetHandle(2);
  ASSERT_NE(net1, nullptr);
  StartProgress();
  const int64_t before = ProgressPosition();

  Translator()->TranslateComponents();

  auto u1 = ComponentNamed("U1");
  ASSERT_NE(u1, nullptr);
  std::map<std::string, tarsel::Handle> nets;
  for (auto h : Members(u1->Handle, PadObject)) {
    auto pad = Read<TPcbPad>(h);
    nets[pad->Name.Str()] = pad->Net;
  }
  EXPECT_EQ(nets["1"], net1);     // the second connection, by its first pair
  EXPECT_EQ(nets["2"], net2);     // the first connection, by its second pair
  EXPECT_EQ(nets["3"], nullptr);  // no connection
  // The pad is also a member of the net on the host's side, and the one later connection that
  // names it with net 3 adds nothing to net 1.
  EXPECT_THAT(Members(net1, PadObject), ElementsAre(::testing::_));
  // Pad 1 passes one connection, pad 2 none, pad 3 all three; one for the component.
  EXPECT_EQ(ProgressPosition() - before, 1 + 0 + 3 + 1);
}

// Five parts of five pins and connections naming random (component, pin)
// pairs, components -2 to 7 (no part), pin 0 and net 4 (no net record) among them: each pad
// joins the net of the first connection naming it, as a scan of the
// connections in file order finds it, and the progress bar advances by the
// connections such a scan passes without a match.
TEST_F(ComponentsTest, PadNetAnswersAsAScanOfTheConnectionsInFileOrder) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> small(0, 5), part(-2, 7), netOf(0, 4);
  struct Conn {
    int c1, c2, p1, p2, net;
  };
  std::vector<Conn> conns;
  auto b = Design();
  b.Name("PS").ThruCode({.layers = {{PosTop, Square(6)}}});
  b.Names({"FP", "1", "2", "3", "4", "5"})
      .Footprint({.pads = {{.thruCode = 1}, {.thruCode = 1}, {.thruCode = 1}, {.thruCode = 1}, {.thruCode = 1}}});
  for (int k = 1; k <= 5; ++k) {
    const std::string name = "U" + std::to_string(k);
    b.Names({name, name, "X"}).Component({.footprint = 1});
  }
  for (int n = 1; n <= 3; ++n) b.Name("N" + std::to_string(n)).Net();
  for (int i = 0; i < 60; ++i) {
    Conn c{part(random), part(random), small(random), small(random), netOf(random)};
    conns.push_back(c);
    b.Connection({.component1 = int16_t(c.c1),
                  .component2 = int16_t(c.c2),
                  .pin1 = int16_t(c.p1),
                  .pin2 = int16_t(c.p2),
                  .net = int16_t(c.net)});
  }
  LoadAndMap(b);
  ASSERT_TRUE(Translator()->TranslateNets());
  std::vector<tarsel::Handle> handles(5, nullptr);
  for (int n = 1; n <= 3; ++n) handles[n] = Translator()->NetHandle(n);  // net 4 has no host net
  ASSERT_EQ(Translator()->NetHandle(4), nullptr);
  StartProgress();
  const int64_t before = ProgressPosition();

  Translator()->TranslateComponents();

  int64_t scanned = 0;
  for (int comp = 1; comp <= 5; ++comp) {
    auto part = ComponentNamed("U" + std::to_string(comp));
    ASSERT_NE(part, nullptr);
    std::map<std::string, tarsel::Handle> nets;
    for (auto h : Members(part->Handle, PadObject)) {
      auto pad = Read<TPcbPad>(h);
      nets[pad->Name.Str()] = pad->Net;
    }
    for (int pin = 1; pin <= 5; ++pin) {
      size_t passed = 0;
      tarsel::Handle expected = nullptr;
      for (; passed < conns.size(); ++passed) {
        const Conn& c = conns[passed];
        if ((c.c1 == comp && c.p1 == pin) || (c.c2 == comp && c.p2 == pin)) {
          expected = handles[c.net];
          break;
        }
      }
      scanned += static_cast<int64_t>(passed);
      ASSERT_EQ(nets.count(std::to_string(pin)), 1u);
      EXPECT_EQ(nets[std::to_string(pin)], expected) << comp << "/" << pin;
    }
  }
  EXPECT_EQ(ProgressPosition() - before, scanned + 5);  // and one step per component
}

// --- footprint drawings -------------------------------------------------------------

TEST_F(ComponentsTest, BottomSideFootprintDrawingsAreMirroredOntoTheOppositeLayers) {
  auto b = Design();
  b.Names({"FP"}).Footprint({});
  // A track and a quarter arc from (100, 0) around (0, 0) to (0, 100).
  b.Name("O").Obstacle({.width = 6,
                        .layer = PosSilkTop,
                        .type = 7,
                        .owner = 1,
                        .points = {{.x = 10, .y = 20},
                                   {.x = 40, .y = 20, .width = 12},
                                   {.x = 100, .y = 0},
                                   {.x = 0, .y = 0, .kind = 32},
                                   {.x = 0, .y = 100}}});
  b.Names({"TOPSIDE", "TOPSIDE", "X"}).Component({.footprint = 1});
  b.Names({"BOTSIDE", "BOTSIDE", "X"}).Component({.sideFlags = 0x02, .footprint = 1});
  LoadAndMap(b);

  Translator()->TranslateComponents();

  auto top = ComponentNamed("TOPSIDE");
  auto bottom = ComponentNamed("BOTSIDE");
  ASSERT_NE(top, nullptr);
  ASSERT_NE(bottom, nullptr);
  auto tracks = [&](const TPcbComponent& c) {
    std::vector<std::unique_ptr<TPcbTrack>> out;
    for (auto h : Members(c.Handle, TrackObject)) out.push_back(Read<TPcbTrack>(h));
    return out;
  };
  auto topTracks = tracks(*top), bottomTracks = tracks(*bottom);
  ASSERT_EQ(topTracks.size(), 2u);  // (10,20)-(40,20) and (40,20)-(100,0)
  ASSERT_EQ(bottomTracks.size(), 2u);
  std::set<std::vector<int32_t>> topSet, mirroredBottom;
  for (auto& t : topTracks) {
    EXPECT_EQ(t->Layer, TopOverlay);
    topSet.insert({t->X, t->Y, t->X2, t->Y2, t->Width});
  }
  for (auto& t : bottomTracks) {
    EXPECT_EQ(t->Layer, BottomOverlay);
    mirroredBottom.insert({-t->X, t->Y, -t->X2, t->Y2, t->Width});
  }
  EXPECT_EQ(topSet, mirroredBottom);
  EXPECT_TRUE(topSet.count({83333, 166667, 333333, 166667, 100000}));  // the end point's width

  auto topArcs = Members(top->Handle, ArcObject), bottomArcs = Members(bottom->Handle, ArcObject);
  ASSERT_EQ(topArcs.size(), 1u);
  ASSERT_EQ(bottomArcs.size(), 1u);
  auto ta = Read<TPcbArc>(topArcs[0]), ba = Read<TPcbArc>(bottomArcs[0]);
  EXPECT_EQ(ta->Layer, TopOverlay);
  EXPECT_EQ(ba->Layer, BottomOverlay);
  EXPECT_DOUBLE_EQ(ta->StartAngle, 0.0);
  EXPECT_DOUBLE_EQ(ta->EndAngle, 90.0);
  EXPECT_EQ(ba->X, -ta->X);
  EXPECT_EQ(ba->Radius, ta->Radius);
  // The mirrored arc covers the mirror image: its ends are the top arc's ends
  // mirrored, start and end swapped.
  EXPECT_EQ(ba->ArcStartX(), -ta->ArcEndX());
  EXPECT_EQ(ba->ArcStartY(), ta->ArcEndY());
  EXPECT_EQ(ba->ArcEndX(), -ta->ArcStartX());
  EXPECT_EQ(ba->ArcEndY(), ta->ArcStartY());
  // The design record is not changed by the inverted reading.
  EXPECT_EQ(TOrcadObstacleRec(design->GetObstacle(0)->Body()).Point(3).PointKind(), 32);
}

TEST_F(ComponentsTest, FootprintCopperIsKeptAndTheWarningsSayWhere) {
  auto b = Design();
  b.Names({"JUMPER", "JUMPER", "JUMPER"}).Layer({.type = 8});  // position 9: a jumper layer
  b.Names({"DIP8"}).Footprint({});
  const std::vector<fixture::PointFields> line = {{.x = 0, .y = 0}, {.x = 12, .y = 0}};
  const std::vector<fixture::PointFields> box = {
      {.x = 0, .y = 0}, {.x = 12, .y = 0}, {.x = 12, .y = 12}, {.x = 0, .y = 12}};
  b.Name("a").Obstacle({.layer = PosSilkTop, .type = 7, .flags = 0x40, .owner = 1, .points = box});  // filled
  b.Name("b").Obstacle({.layer = PosSilkTop, .type = 1, .owner = 1, .points = box});
  b.Name("c").Obstacle({.layer = PosTop, .type = 0, .owner = 1, .points = line});
  b.Name("d").Obstacle({.layer = PosSilkTop, .type = 0, .owner = 1, .points = line});   // drawn
  b.Name("e").Obstacle({.layer = PosSilkTop, .type = 10, .owner = 1, .points = line});  // ignored
  b.Name("f").Obstacle({.layer = PosSilkTop, .type = 8, .owner = 2, .points = line});   // another footprint
  b.Name("g").Obstacle({.layer = 0, .type = 9, .owner = 1, .points = line});            // keep-out
  b.Name("h").Obstacle({.layer = 9, .type = 0, .owner = 1, .points = line});            // a jumper's wire
  b.Name("i").Obstacle({.layer = PosTop, .type = 18, .owner = 1, .points = box});
  b.Names({"U1", "U1", "X"}).Component({.x = 1200, .y = 600, .footprint = 1});
  LoadAndMap(b);
  MapLayer(9, TopLayer);

  Translator()->TranslateComponents();

  // Each polygon's detail lines say where it went and name the footprint, the part and its place.
  EXPECT_THAT(ImportWarnings(),
              ElementsAre("WARNING: Polygon Are not allow as part of the footprint.",
                          "          Made as a polygon on Top Overlay, placed on the board with component U1.",
                          "          Footprint DIP8 of component U1 at 1000mil, 500mil.",
                          "WARNING: Polygon Are not allow as part of the footprint.",
                          "          Made as a polygon on Top Overlay, placed on the board with component U1.",
                          "          Footprint DIP8 of component U1 at 1000mil, 500mil.",
                          "WARNING: Signal Tracks not imported as part of the footprint.",
                          "         Component DIP8 has a signal track defined.",
                          "          Made as tracks on Top Layer of component U1.",
                          "WARNING: Signal Tracks not imported as part of the footprint.",
                          "         Component DIP8 has a signal track defined.",
                          "WARNING: Polygon Are not allow as part of the footprint.",
                          "          Made as a polygon on Top Layer, placed on the board with component U1.",
                          "          Footprint DIP8 of component U1 at 1000mil, 500mil."));
  EXPECT_EQ(report.ImportWarningCount, 5);
  auto u1 = ComponentNamed("U1");
  // The signal track joins the drawings; each area's outline is tied to its polygon.
  std::multiset<std::pair<int, bool>> tracks;
  for (auto h : Members(u1->Handle, TrackObject)) {
    auto t = Read<TPcbTrack>(h);
    tracks.insert({t->Layer, t->Polygon != nullptr});
  }
  EXPECT_EQ(tracks, (std::multiset<std::pair<int, bool>>{{TopOverlay, false},
                                                         {KeepOutLayer, false},
                                                         {TopLayer, false},
                                                         {TopOverlay, true},
                                                         {TopOverlay, true},
                                                         {TopOverlay, true},
                                                         {TopOverlay, true},
                                                         {TopOverlay, true},
                                                         {TopOverlay, true},
                                                         {TopLayer, true},
                                                         {TopLayer, true},
                                                         {TopLayer, true}}));
  // The polygons stand on the board, not in the part.
  EXPECT_TRUE(Members(u1->Handle, PolygonObject).empty());
  std::multiset<int> polygons;
  for (auto h : Objects(PolygonObject)) {
    auto p = Read<TPcbPolygon>(h);
    EXPECT_EQ(p->Component, nullptr);
    EXPECT_EQ(p->SegmentCount, 4);
    polygons.insert(p->Layer);
  }
  EXPECT_EQ(polygons, (std::multiset<int>{TopOverlay, TopOverlay, TopLayer}));
  const auto events = ImportEvents();
  EXPECT_EQ(std::count(events.begin(), events.end(), "Added To Component"), 3);
  EXPECT_EQ(std::count_if(events.begin(), events.end(),
                          [](const std::string& e) { return e.rfind("Polygon Added: ", 0) == 0; }),
            3);
}

// A copper area of a footprint lies where its part puts it, turned and
// mirrored with it, and takes the net of the pad its Net field names (-p:
// pad p of the part).
TEST_F(ComponentsTest, FootprintAreasMoveWithTheirPartAndTakeTheirPadsNet) {
  auto b = Design();
  b.Name("PS").ThruCode({.layers = {{PosTop, Square(6)}}});
  b.Names({"FP", "1", "2"}).Footprint({.pads = {{.thruCode = 1}, {.x = 120, .thruCode = 1}}});
  const std::vector<fixture::PointFields> box = {
      {.x = 0, .y = 0}, {.x = 60, .y = 0}, {.x = 60, .y = 36}, {.x = 0, .y = 36}};
  b.Name("area").Obstacle({.layer = PosTop, .type = 18, .net = -2, .owner = 1, .points = box});
  b.Name("silk").Obstacle({.layer = PosSilkTop, .type = 1, .net = -32767, .owner = 1, .points = box});
  b.Names({"U1", "U1", "X"}).Component({.x = 1200, .y = 600, .footprint = 1, .rotation = 90 * 60});
  b.Names({"U2", "U2", "X"}).Component({.x = 2400, .y = 600, .sideFlags = 0x02, .footprint = 1});
  b.Connection({.component1 = 1, .component2 = 1, .pin1 = 2, .pin2 = 1, .net = 2});
  b.Connection({.component1 = 2, .component2 = 2, .pin1 = 2, .pin2 = 1, .net = 1});
  for (const char* name : {"N1", "N2"}) b.Name(name).Net();
  LoadAndMap(b);
  ASSERT_TRUE(Translator()->TranslateNets());

  Translator()->TranslateComponents();

  using Outline = std::vector<std::pair<int32_t, int32_t>>;
  std::map<std::pair<int, tarsel::Handle>, Outline> areas;  // (layer, net) -> outline
  for (auto h : Objects(PolygonObject)) {
    auto p = Read<TPcbPolygon>(h);
    Outline o;
    for (int32_t k = 0; k < p->SegmentCount; ++k) o.emplace_back(int32_t(p->Segments[k].X), int32_t(p->Segments[k].Y));
    areas[{p->Layer, p->Net}] = o;
  }
  const tarsel::Handle n1 = Translator()->NetHandle(1), n2 = Translator()->NetHandle(2);
  // U1 at (10000000, 5000000) turned a quarter: (x, y) becomes (-y, x).
  const Outline u1 = {{10000000, 5000000}, {10000000, 5500000}, {9700000, 5500000}, {9700000, 5000000}};
  // U2 on the bottom side: X mirrored, the silkscreen on the other side.
  const Outline u2 = {{20000000, 5000000}, {19500000, 5000000}, {19500000, 5300000}, {20000000, 5300000}};
  EXPECT_EQ(
      areas,
      (std::map<std::pair<int, tarsel::Handle>, Outline>{
          {{TopLayer, n2}, u1}, {{TopOverlay, nullptr}, u1}, {{TopLayer, n1}, u2}, {{BottomOverlay, nullptr}, u2}}));
  ASSERT_EQ(areas.size(), 4u);
}

TEST_F(ComponentsTest, AnArcCentreClosingAFootprintOutlineMakesNoArc) {
  auto b = Design();
  b.Names({"FP"}).Footprint({});
  b.Name("O").Obstacle({.layer = PosSilkTop,
                        .type = 7,
                        .owner = 1,
                        .points = {{.x = 0, .y = 0}, {.x = 12, .y = 0}, {.x = 24, .y = 0, .kind = 16}}});
  b.Names({"U1", "U1", "X"}).Component({.footprint = 1});
  LoadAndMap(b);
  Translator()->TranslateComponents();
  auto u1 = ComponentNamed("U1");
  EXPECT_EQ(Members(u1->Handle, ArcObject).size(), 0u);
  EXPECT_EQ(Members(u1->Handle, TrackObject).size(), 1u);
}

// --- texts --------------------------------------------------------------------------

TEST_F(ComponentsTest, InstanceAndFootprintTextsJoinTheComponent) {
  auto b = Design();
  b.Names({"SOIC8"}).Footprint({});
  b.Name("t1").Text({.text = "&comp", .height = 12, .owner = -1, .layer = PosSilkTop, .kind = 1});
  b.Name("t2").Text({.text = "VALUE", .height = 12, .owner = -1, .layer = 1, .kind = 5});
  b.Name("t3").Text({.text = "whatever", .height = 12, .owner = -1, .layer = PosSilkTop, .kind = 2});
  b.Name("t4").Text({.text = "REF", .height = 12, .owner = -2, .layer = 2, .kind = 1});  // another component
  b.Name("t5").Text({.text = "FPTEXT", .height = 12, .owner = -1, .layer = 2, .kind = 6});
  b.Names({"R7", "R7", "10K"}).Component({.footprint = 1});
  LoadAndMap(b);

  Translator()->TranslateComponents();

  auto r7 = ComponentNamed("R7");
  ASSERT_NE(r7, nullptr);
  std::map<std::string, uint8_t> texts;
  for (auto h : Members(r7->Handle, TextObject)) {
    auto t = Read<TPcbText>(h);
    texts[t->Text.Str()] = t->Layer;
  }
  // "&comp" becomes the designator; the kind 2 text shows the pattern, while
  // the comment keeps the value of the component record.
  EXPECT_EQ(texts, (std::map<std::string, uint8_t>{
                       {"R7", TopOverlay}, {"VALUE", TopOverlay}, {"SOIC8", TopOverlay}, {"FPTEXT", BottomOverlay}}));
  EXPECT_EQ(GetObjectText(r7->CommentText), "10K");
  EXPECT_EQ(GetObjectText(r7->NameText), "R7");
}

// A part's value text and the free texts placed with it (a pin-1 mark) are
// its texts, as Layout plots them; the footprint's own copies (owned by the
// footprint number itself) are what placing a part copied, and stay out.
TEST_F(ComponentsTest, ValueTextsAndFreeTextsPlacedWithAPartAreItsTexts) {
  auto b = Design();
  b.Names({"HDR3"}).Footprint({});
  b.Name("v").Text({.text = "&Value", .height = 12, .x = 24, .owner = -1, .layer = PosSilkTop, .kind = 7});
  b.Name("m").Text({.text = "1", .height = 12, .x = -48, .owner = -1, .layer = PosSilkTop, .kind = 0});
  b.Name("n").Text({.text = "1", .height = 12, .x = -40, .owner = -2, .layer = PosSilkTop, .kind = 0});
  b.Name("w").Text({.text = "&VALUE", .height = 12, .owner = -2, .layer = PosSilkTop, .kind = 7});
  b.Name("f").Text({.text = "1", .height = 12, .owner = 1, .layer = PosSilkTop, .kind = 0});
  b.Name("g").Text({.text = "&Value", .height = 12, .owner = 1, .layer = PosSilkTop, .kind = 7});
  b.Names({"J1", "J1", "B3B-XH"}).Component({.footprint = 1});
  b.Names({"J2", "J2", ""}).Component({.footprint = 1});
  LoadAndMap(b);

  Translator()->TranslateComponents();

  auto j1 = ComponentNamed("J1");
  auto j2 = ComponentNamed("J2");
  ASSERT_NE(j1, nullptr);
  ASSERT_NE(j2, nullptr);
  std::multimap<std::string, int32_t> texts;
  for (auto h : Members(j1->Handle, TextObject)) {
    auto t = Read<TPcbText>(h);
    EXPECT_EQ(t->Layer, TopOverlay) << t->Text.Str();
    texts.emplace(t->Text.Str(), t->X - j1->X);
  }
  EXPECT_EQ(texts, (std::multimap<std::string, int32_t>{{"B3B-XH", 200000}, {"1", -400000}}));
  // Without a value the value text shows nothing and is not made.
  std::vector<std::string> shown;
  for (auto h : Members(j2->Handle, TextObject)) shown.push_back(Read<TPcbText>(h)->Text.Str());
  EXPECT_EQ(shown, std::vector<std::string>{"1"});
}

TEST_F(ComponentsTest, TheFootprintNameTextGivesTheCommentOnlyWhenTheRecordHasNoValue) {
  auto b = Design();
  b.Names({"C0603"}).Footprint({});
  b.Name("t").Text({.text = "x", .height = 12, .owner = 1, .layer = PosSilkTop, .kind = 2});  // the footprint's
  b.Names({"C1", "C1", "1u"}).Component({.footprint = 1});
  b.Names({"C2", "C2", ""}).Component({.footprint = 1});
  LoadAndMap(b);

  Translator()->TranslateComponents();

  auto c1 = ComponentNamed("C1");
  auto c2 = ComponentNamed("C2");
  ASSERT_NE(c1, nullptr);
  ASSERT_NE(c2, nullptr);
  EXPECT_EQ(GetObjectText(c1->CommentText), "1u");
  EXPECT_EQ(GetObjectText(c2->CommentText), "C0603");
  for (auto* c : {c1.get(), c2.get()}) {
    std::vector<std::string> shown;
    for (auto h : Members(c->Handle, TextObject)) shown.push_back(Read<TPcbText>(h)->Text.Str());
    EXPECT_EQ(shown, std::vector<std::string>{"C0603"});
  }
}

// Layout writes a bottom-side part's own footprint already as placed: its
// pads mirrored and on bottom pad stacks. They are taken as they stand, while
// the base footprint's drawings are mirrored.
TEST_F(ComponentsTest, BottomSidePadsAreTakenAsPlacedAndTheBaseDrawingsMirrored) {
  auto b = Design();
  b.Name("TOPPAD").ThruCode({.layers = {{PosTop, Square(6)}}});
  b.Name("BOTPAD").ThruCode({.layers = {{PosBottom, Square(6)}}});
  b.Names({"SOT", "1", "2"}).Footprint({.pads = {{.x = -24, .thruCode = 1}, {.x = 24, .thruCode = 1}}});
  b.Names({"SOT_Q1", "1", "2"})
      .Footprint({.pads = {{.x = 24, .thruCode = 2}, {.x = -24, .thruCode = 2}}, .baseFootprint = 1});
  b.Name("O").Obstacle(
      {.width = 6, .layer = PosSilkTop, .type = 7, .owner = 1, .points = {{.x = -36, .y = 12}, {.x = -12, .y = 12}}});
  b.Names({"Q1", "Q1", "X"}).Component({.x = 1200, .y = 1200, .sideFlags = 0x02, .footprint = 2});
  LoadAndMap(b);

  Translator()->TranslateComponents();

  auto q1 = ComponentNamed("Q1");
  ASSERT_NE(q1, nullptr);
  EXPECT_EQ(q1->Layer, BottomLayer);
  EXPECT_EQ(q1->Pattern.Str(), "SOT");
  std::vector<std::tuple<std::string, int32_t, uint8_t>> pads;
  for (auto h : Members(q1->Handle, PadObject)) {
    auto p = Read<TPcbPad>(h);
    pads.emplace_back(p->Name.Str(), p->X - q1->X, p->Layer);
  }
  EXPECT_THAT(pads, UnorderedElementsAre(std::tuple<std::string, int32_t, uint8_t>{"1", 200000, BottomLayer},
                                         std::tuple<std::string, int32_t, uint8_t>{"2", -200000, BottomLayer}));
  auto tracks = Members(q1->Handle, TrackObject);
  ASSERT_EQ(tracks.size(), 1u);
  auto t = Read<TPcbTrack>(tracks[0]);
  EXPECT_EQ(t->Layer, BottomOverlay);
  EXPECT_EQ(std::make_pair(t->X - q1->X, t->X2 - q1->X), std::make_pair(300000, 100000));
}

// Parts without copies of their own take the footprint's texts (owned by the
// footprint's number), mirrored for a bottom-side part.
TEST_F(ComponentsTest, BottomSideFootprintTextsAreMirroredOntoTheOppositeLayers) {
  auto b = Design();
  b.Names({"FP"}).Footprint({});
  b.Name("t1").Text(
      {.text = "x", .height = 12, .x = 12, .y = 24, .rotation = 90 * 60, .owner = 1, .layer = PosSilkTop, .kind = 2});
  // Already mirrored in the footprint: a bottom-side part reads it the right way round.
  b.Name("t2").Text(
      {.text = "BACK", .height = 12, .x = -36, .y = 0, .owner = 1, .layer = PosSilkBottom, .kind = 6, .flags = 0x01});
  b.Name("t3").Text({.text = "FRONT", .height = 12, .x = 24, .y = 12, .owner = 1, .layer = 1, .kind = 6});
  b.Names({"TOPSIDE", "TOPSIDE", "X"}).Component({.footprint = 1});
  b.Names({"BOTSIDE", "BOTSIDE", "X"}).Component({.sideFlags = 0x02, .footprint = 1});
  LoadAndMap(b);

  Translator()->TranslateComponents();

  struct Seen {
    int32_t x, y;
    uint8_t layer, flag;
    double rotation;
    bool operator==(const Seen&) const = default;
  };
  auto texts = [&](const std::string& designator) {
    std::map<std::string, Seen> out;
    auto c = ComponentNamed(designator);
    EXPECT_NE(c, nullptr) << designator;
    if (!c) return out;
    for (auto h : Members(c->Handle, TextObject)) {
      auto t = Read<TPcbText>(h);
      out[t->Text.Str()] = {t->X, t->Y, t->Layer, t->TextFlag, t->Rotation};
    }
    return out;
  };
  EXPECT_EQ(texts("TOPSIDE"), (std::map<std::string, Seen>{{"FP", {100000, 200000, TopOverlay, 0, 90.0}},
                                                           {"BACK", {-300000, 0, BottomOverlay, 1, 0.0}},
                                                           {"FRONT", {200000, 100000, TopOverlay, 0, 0.0}}}));
  // X negated, the opposite layer, the mirror flag inverted; a layer without
  // an opposite (TOP here) keeps its place.
  EXPECT_EQ(texts("BOTSIDE"), (std::map<std::string, Seen>{{"FP", {-100000, 200000, BottomOverlay, 1, 90.0}},
                                                           {"BACK", {300000, 0, TopOverlay, 0, 0.0}},
                                                           {"FRONT", {-200000, 100000, TopOverlay, 1, 0.0}}}));
}

// A part's own copies of its footprint's texts (owner -k) are its texts as
// Layout placed them (a bottom-side part's already on the bottom, mirrored);
// owner -n of the footprint's number n is component n's, never another
// part's, and the footprint's own texts stay out for a part with copies.
TEST_F(ComponentsTest, APartTakesItsOwnCopiesOfItsFootprintTextsAsPlaced) {
  auto b = Design();
  b.Names({"SMD"}).Footprint({});
  b.Name("fp").Text({.text = "SMD", .height = 12, .x = -12, .owner = 1, .layer = PosSilkTop, .kind = 2});
  // Component 1, placed from footprint 2 (a copy of footprint 1), on the top.
  b.Name("c1").Text({.text = "SMD_C1", .height = 12, .x = -12, .owner = -1, .layer = PosSilkTop, .kind = 2});
  b.Name("c1b").Text({.text = "MARK", .height = 12, .x = 6, .owner = -1, .layer = PosSilkTop, .kind = 6});
  // Component 2, on the bottom: its copy is already mirrored onto the bottom.
  b.Name("c2").Text(
      {.text = "SMD_C2", .height = 12, .x = 12, .owner = -2, .layer = PosSilkBottom, .kind = 2, .flags = 0x01});
  b.Names({"SMD_1"}).Footprint({.baseFootprint = 1});
  b.Names({"C1", "C1", "1u"}).Component({.footprint = 2});
  b.Names({"C2", "C2", "1u"}).Component({.sideFlags = 0x02, .footprint = 1});
  LoadAndMap(b);

  Translator()->TranslateComponents();

  auto texts = [&](const std::string& designator) {
    std::vector<std::tuple<std::string, int32_t, uint8_t, uint8_t>> out;
    auto c = ComponentNamed(designator);
    EXPECT_NE(c, nullptr) << designator;
    if (!c) return out;
    for (auto h : Members(c->Handle, TextObject)) {
      auto t = Read<TPcbText>(h);
      out.emplace_back(t->Text.Str(), t->X - c->X, t->Layer, t->TextFlag);
    }
    return out;
  };
  using Text = std::tuple<std::string, int32_t, uint8_t, uint8_t>;
  EXPECT_THAT(texts("C1"),
              UnorderedElementsAre(Text{"SMD", -100000, TopOverlay, 0}, Text{"MARK", 50000, TopOverlay, 0}));
  // Not component 1's copies (owner -1, the footprint's number), nor mirrored again.
  EXPECT_THAT(texts("C2"), UnorderedElementsAre(Text{"SMD", 100000, BottomOverlay, 1}));
}

// --- classes ------------------------------------------------------------------------

TEST_F(ComponentsTest, GroupsAndClustersBecomeComponentClasses) {
  auto b = Design();
  b.Names({"FP"}).Footprint({});
  b.Names({"U1", "U1", "X"}).Component({.footprint = 1, .group = 5, .cluster = 2});
  b.Names({"U2", "U2", "X"}).Component({.footprint = 1, .group = 5});
  b.Names({"U3", "U3", "X"}).Component({.footprint = 1});
  LoadAndMap(b);

  Translator()->TranslateComponents();

  EXPECT_EQ(Classes(), (ClassList{{"Component Group 5", {"U1", "U2"}}, {"Component Cluster 2", {"U1"}}}));
  const auto events = ImportEvents();
  EXPECT_EQ(std::count(events.begin(), events.end(), "Component Class Added: Component Group 5"), 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "Component Class Added: Component Cluster 2"), 1);
  // U1 twice and U2 once. A class is announced when it is made, but each joining member is
  // recorded.
  EXPECT_EQ(std::count(events.begin(), events.end(), "Object Added to Class: "), 3);
}

TEST_F(ComponentsTest, AClassAlreadyOnTheBoardIsJoinedNotMadeAgain) {
  auto b = Design();
  b.Names({"FP"}).Footprint({});
  b.Names({"U1", "U1", "X"}).Component({.footprint = 1, .group = 5});
  LoadAndMap(b);
  // Puts a class on the board as if from before the import: read the new object, fill it, write it
  // back, then add it to the board. The name must be the one the translator would give the group,
  // since the name is what the two have in common.
  TPCBObjectClass existing(PcbApi.PcbApi_CreateClassObjectEx(1));
  existing.Synchronise(SyncRead);
  existing.Name.Assign("Component Group 5");
  existing.MemberKind = 1;
  existing.AddMember("C9");
  existing.Synchronise(SyncWrite);
  PcbApi.PcbApi_AddObjectToContainer(Board(), existing.Handle);

  Translator()->TranslateComponents();

  // The member that was there stays and comes first, and no second class of the same name appears.
  EXPECT_EQ(Classes(), (ClassList{{"Component Group 5", {"C9", "U1"}}}));
  EXPECT_THAT(ImportEvents(), Not(Contains(HasSubstr("Component Class Added"))));
}

TEST_F(ComponentsTest, ClassMembersKeepFileOrderAfterTheMembersAlreadyThere) {
  auto b = Design();
  b.Names({"FP"}).Footprint({});
  // Designators out of any sorted order; groups and clusters interleaved.
  std::vector<std::string> group1, group2, cluster4;
  for (int k = 0; k < 300; ++k) {
    const std::string name = "P" + std::to_string((k * 7919) % 1000);
    const int16_t group = static_cast<int16_t>(k % 3 == 0 ? 2 : 1);
    const int16_t cluster = static_cast<int16_t>(k % 5 == 0 ? 4 : 0);
    (group == 1 ? group1 : group2).push_back(name);
    if (cluster) cluster4.push_back(name);
    b.Names({name, name, "X"}).Component({.footprint = 1, .group = group, .cluster = cluster});
  }
  LoadAndMap(b);
  TPCBObjectClass existing(PcbApi.PcbApi_CreateClassObjectEx(1));
  existing.Synchronise(SyncRead);
  existing.Name.Assign("Component Group 2");
  existing.MemberKind = 1;
  existing.AddMember("ZZ");
  existing.AddMember("AA");
  existing.Synchronise(SyncWrite);
  PcbApi.PcbApi_AddObjectToContainer(Board(), existing.Handle);

  Translator()->TranslateComponents();

  group2.insert(group2.begin(), {"ZZ", "AA"});
  EXPECT_EQ(
      Classes(),
      (ClassList{{"Component Group 1", group1}, {"Component Group 2", group2}, {"Component Cluster 4", cluster4}}));
}

// Flag 0x80 makes a component give its own name to the classes it belongs to. U1 names group 7
// first and U3 names it again, so "U3" remains, without losing the members that joined under the
// earlier name. U4 has no flag, and its cluster keeps the numbered name.
TEST_F(ComponentsTest, FlaggedComponentsRenameTheirClassesAndTheLastOneWins) {
  auto b = Design();
  b.Names({"FP"}).Footprint({});
  b.Names({"U1", "U1", "X"}).Component({.placeFlags = 0x80, .footprint = 1, .group = 7});
  b.Names({"U2", "U2", "X"}).Component({.footprint = 1, .group = 7});
  b.Names({"U3", "U3", "X"}).Component({.placeFlags = 0x80, .footprint = 1, .group = 7, .cluster = 1});
  b.Names({"U4", "U4", "X"}).Component({.footprint = 1, .cluster = 3});
  LoadAndMap(b);

  Translator()->TranslateComponents();

  // Group 7 is named by U1, then by U3; cluster 1 by U3.
  EXPECT_EQ(Classes(), (ClassList{{"U3", {"U1", "U2", "U3"}}, {"U3", {"U3"}}, {"Component Cluster 3", {"U4"}}}));
}

// --- records that name missing ones -------------------------------------------------

TEST_F(ComponentsTest, MissingFootprintPackageAndPadStackAreReportedAndLeftOut) {
  auto b = Design();
  b.Name("PS").ThruCode({.layers = {{PosTop, Square(6)}}});
  b.Names({"FP", "1", "2"}).Footprint({.pads = {{.thruCode = 1}, {.thruCode = 9}}});
  b.Names({"ALIAS", "1"}).Footprint({.pads = {{.thruCode = 1}}, .baseFootprint = 8});
  b.Names({"U1", "U1", "X"}).Component({.footprint = 1, .package = 4});
  b.Names({"U2", "U2", "X"}).Component({.footprint = 6});
  b.Names({"U3", "U3", "X"}).Component({.footprint = 2});
  LoadAndMap(b);

  EXPECT_TRUE(Translator()->TranslateComponents());

  EXPECT_THAT(
      ImportWarnings(),
      ElementsAre("WARNING: Package 4 of component U1 does not exist.",
                  "          Its pads are imported with pin type 0.", "WARNING: Pad stack 9 of pad 2 does not exist.",
                  "          The pad is not imported.", "WARNING: Footprint 6 of component U2 does not exist.",
                  "          The component is imported without its pads.",
                  "WARNING: Base footprint 8 of footprint ALIAS does not exist.",
                  "          The footprint's own name is used as the pattern of component U3."));
  EXPECT_EQ(report.ImportWarningCount, 4);
  auto u1 = ComponentNamed("U1"), u2 = ComponentNamed("U2"), u3 = ComponentNamed("U3");
  ASSERT_TRUE(u1 && u2 && u3);
  EXPECT_EQ(Members(u1->Handle, PadObject).size(), 1u);
  EXPECT_EQ(Read<TPcbPad>(Members(u1->Handle, PadObject)[0])->PinType, 0);
  EXPECT_EQ(Members(u2->Handle, PadObject).size(), 0u);
  EXPECT_EQ(u2->Pattern.Str(), "");
  EXPECT_EQ(u3->Pattern.Str(), "ALIAS");
  EXPECT_EQ(Members(u3->Handle, PadObject).size(), 1u);
  // Every line carries its own warning's kind (the JSON report's "kind").
  std::vector<int16_t> kinds;
  for (size_t i = 0; i < report.ImportWarnings.Count(); ++i) kinds.push_back(report.ImportWarnings.KindOf(i));
  EXPECT_THAT(kinds,
              ElementsAre(iwMissingPackage, iwMissingPackage, iwMissingPadStack, iwMissingPadStack, iwMissingFootprint,
                          iwMissingFootprint, iwMissingBaseFootprint, iwMissingBaseFootprint));
}

// The pad count in the record is a claim; the length of the body decides how many entries can be
// read. Reading the second and third entry would run past the end of the body, so just the first
// pad is made.
TEST_F(ComponentsTest, PadEntriesBeyondAShortFootprintBodyAreNotMade) {
  auto b = Design();
  b.Name("PS").ThruCode({.layers = {{PosTop, Square(6)}}});
  // Declares three pads, holds one.
  b.Names({"FP", "1", "2", "3"}).Footprint({.pads = {{.thruCode = 1}}, .padCount = 3, .size = 72});
  b.Names({"U1", "U1", "X"}).Component({.footprint = 1});
  LoadAndMap(b);

  Translator()->TranslateComponents();
  auto u1 = ComponentNamed("U1");
  ASSERT_NE(u1, nullptr);
  EXPECT_EQ(Members(u1->Handle, PadObject).size(), 1u);
}

// --- real designs -------------------------------------------------------------------

TEST_F(ComponentsTest, RealBoardsGiveEveryComponentItsFootprintsPads) {
  const char* folder = std::getenv("IMPORTER_REALDATA");
  if (folder == nullptr) GTEST_SKIP() << "IMPORTER_REALDATA is not set";
  for (const char* name : {"marcorispoli__PCB302__22-302-0.MAX", "nesl__h34c__H34MOTE16.MAX"}) {
    SCOPED_TRACE(name);
    path = std::string(folder) + "/" + name;
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "no " << path;
    TUnreportedLoadLog log;
    THostProgress bar;
    TOrcadLoader loader(log, bar);
    design.reset(loader.Load(path));
    ASSERT_NE(design, nullptr);
    MakeTranslator();
    MapLayersByName({{"TOP", TopLayer}, {"BOTTOM", BottomLayer}, {"SSTOP", TopOverlay}, {"SSBOT", BottomOverlay}});

    ASSERT_TRUE(Translator()->TranslateComponents());

    auto components = Objects(ComponentObject);
    ASSERT_EQ(components.size(), design->Components.size());
    std::map<std::string, size_t> padsOf;
    for (const auto& rec : design->Components) {
      TOrcadComponentRec c(rec->Body());
      padsOf[design->GetName(c.Name())] = TOrcadFootprintRec(design->GetFootprint(c.Footprint())->Body()).PadsInBody();
      // A pad with copper on both sides and no drill is one pad on each side (its stack
      // holds no drill entry whether or not the drill layer is imported).
      TOrcadFootprintRec fp(design->GetFootprint(c.Footprint())->Body());
      for (int32_t k = 0; k < fp.PadsInBody(); ++k) {
        TOrcadThruCodeRec stack(design->GetThruCode(fp.Pad(k).ThruCode())->Body());
        bool drilled = false;
        for (size_t i = 0; i < design->Layers.size() && i < LayerMapSize; ++i)
          if (TOrcadLayerRec(design->Layers[i]->Body()).LayerType() == 16 &&
              !stack.Layer(static_cast<int32_t>(i)).IsEmpty())
            drilled = true;
        if (!drilled && !stack.Layer(1).IsEmpty() && !stack.Layer(2).IsEmpty()) ++padsOf[design->GetName(c.Name())];
      }
    }
    for (auto h : components) {
      auto c = Read<TPcbComponent>(h);
      const std::string designator = GetObjectText(c->NameText);
      EXPECT_EQ(Members(h, PadObject).size(), padsOf[designator]) << designator;
    }
    // Every footprint, package and pad stack these boards name exists.
    for (size_t i = 0; i < report.ImportWarnings.Count(); ++i)
      EXPECT_THAT(report.ImportWarnings[i].Text, Not(HasSubstr("does not exist")));
    translator.reset();
    korvex::CloseAllDocuments();
  }
}

// On a bottom-side part, the footprint's name text lands where Layout put the
// part's own copy of it: on the same layer, mirrored.
TEST_F(ComponentsTest, RealBottomSidePartsTakeTheirFootprintTextsMirroredToTheBottom) {
  const char* folder = std::getenv("IMPORTER_REALDATA");
  if (folder == nullptr) GTEST_SKIP() << "IMPORTER_REALDATA is not set";
  path = std::string(folder) + "/robomotic__STM32_STAMP__POD-6.MAX";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no " << path;
  TUnreportedLoadLog log;
  THostProgress bar;
  TOrcadLoader loader(log, bar);
  design.reset(loader.Load(path));
  ASSERT_NE(design, nullptr);
  MakeTranslator();
  // Every layer on a host layer of its own.
  for (size_t i = 0; i < design->Layers.size() && i < LayerMapSize; ++i)
    MapLayer(i, static_cast<uint8_t>(Mechanical1 + i % 16));
  MapLayer(1, TopLayer);
  MapLayer(2, BottomLayer);
  ASSERT_TRUE(Translator()->TranslateComponents());

  // Layout's own copy of each part's footprint-name text (kind 2, owner -k).
  std::map<int, TOrcadTextRec> ownCopy;
  for (const auto& rec : design->Texts) {
    TOrcadTextRec t(rec->Body());
    if (t.TextKind() == tkFootprintName && t.Owner() < 0) ownCopy.emplace(-t.Owner(), t);
  }
  auto components = Objects(ComponentObject);
  ASSERT_EQ(components.size(), design->Components.size());
  int checked = 0;
  for (size_t k = 1; k <= design->Components.size(); ++k) {
    TOrcadComponentRec record(design->Components[k - 1]->Body());
    if (!record.IsBottom()) continue;
    auto own = ownCopy.find(static_cast<int>(k));
    if (own == ownCopy.end()) continue;
    auto component = Read<TPcbComponent>(components[k - 1]);
    SCOPED_TRACE(GetObjectText(component->NameText));
    std::vector<std::unique_ptr<TPcbText>> named;
    for (auto h : Members(component->Handle, TextObject)) {
      auto t = Read<TPcbText>(h);
      if (t->Text.Str() == component->Pattern.Str()) named.push_back(std::move(t));
    }
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(own->second.TextFlags() & 0x01, 1);
    EXPECT_EQ(named[0]->Layer, Translator()->HostLayerOf(own->second.Layer()));
    EXPECT_EQ(named[0]->TextFlag, 1);
    ++checked;
  }
  EXPECT_GE(checked, 10) << "the board has 17 bottom-side parts";
}

// H34MOTE16 has four pad stacks that hold nothing (57 pads of J4 and MOTE1:
// surface pads and holes the file gives no shape and no drill; Layout's own
// drill chart in the file counts none of them) and one with copper on every
// layer but no drill (pin 1 of J11 and J12; the chart's 17 holes of 0.042 are
// the other pins of that size). Those two are surface pads, one on each side
// (the bottom one after the part's other pads), and each stack is warned about once.
TEST_F(ComponentsTest, RealBoardStacksWithoutPadOrDrill) {
  const char* folder = std::getenv("IMPORTER_REALDATA");
  if (folder == nullptr) GTEST_SKIP() << "IMPORTER_REALDATA is not set";
  path = std::string(folder) + "/nesl__h34c__H34MOTE16.MAX";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no " << path;
  THostProgress bar;
  TOrcadLoader loader(report, bar);  // the report's names come from the load
  design.reset(loader.Load(path));
  ASSERT_NE(design, nullptr);
  MakeTranslator();
  MapLayersByName({{"TOP", TopLayer},
                   {"BOTTOM", BottomLayer},
                   {"GND", InternalPlane1},
                   {"POWER", InternalPlane1 + 1},
                   {"DRILL", DrillGuide}});
  ASSERT_TRUE(Translator()->TranslateComponents());

  std::multiset<std::string> multiWithoutHole;
  size_t emptyOnTop = 0, emptyOnBottom = 0;
  for (auto h : Objects(ComponentObject)) {
    const std::string designator = GetObjectText(Read<TPcbComponent>(h)->NameText);
    for (auto p : Members(h, PadObject)) {
      auto pad = Read<TPcbPad>(p);
      if (pad->Layer == MultiLayer && pad->HoleSize == 0) multiWithoutHole.insert(designator + "." + pad->Name.Str());
      if (pad->Layer == TopLayer && pad->TopXSize == 0) ++emptyOnTop;
      if (pad->Layer == BottomLayer && pad->TopXSize == 0) ++emptyOnBottom;
    }
  }
  EXPECT_TRUE(multiWithoutHole.empty());
  std::multiset<std::tuple<std::string, std::string, int>> undrilled;
  for (auto h : Objects(ComponentObject)) {
    const std::string designator = GetObjectText(Read<TPcbComponent>(h)->NameText);
    if (designator != "J11" && designator != "J12") continue;
    auto pads = Members(h, PadObject);
    for (size_t k = 0; k < pads.size(); ++k) {
      auto pad = Read<TPcbPad>(pads[k]);
      if (pad->HoleSize == 0)
        undrilled.insert({designator, pad->Name.Str(), k + 1 == pads.size() ? -pad->Layer : pad->Layer});
    }
  }
  EXPECT_EQ(
      undrilled,
      (std::multiset<std::tuple<std::string, std::string, int>>{
          {"J11", "1", TopLayer}, {"J11", "1", -BottomLayer}, {"J12", "1", TopLayer}, {"J12", "1", -BottomLayer}}));
  // J4's 53 on the top side; MOTE1, a bottom-side part, has 54, 55, MTH1 and MTH2.
  EXPECT_EQ(emptyOnTop, 53u);
  EXPECT_EQ(emptyOnBottom, 4u);
  std::vector<std::string> headlines;
  for (size_t i = 0; i < report.ImportWarnings.Count(); ++i)
    if (report.ImportWarnings[i].Level == 1 && report.ImportWarnings[i].Text.find("Pad stack") != std::string::npos)
      headlines.push_back(report.ImportWarnings[i].Text);
  EXPECT_THAT(headlines, UnorderedElementsAre("WARNING: Pad stack REC-W0.4L0.9MM_2_1_1_1 holds no pad on any layer.",
                                              "WARNING: Pad stack RECT-W0.9L2.9_1_1_1 holds no pad on any layer.",
                                              "WARNING: Pad stack R1.2MM_2 holds no pad on any layer.",
                                              "WARNING: Pad stack MNT_HOLE_4-40 holds no pad on any layer.",
                                              "WARNING: Pad stack BCON100T.llb_pad3_1 has copper on several layers "
                                              "but no drill."));
}

}  // namespace
