// Objects on an OrCAD layer mapped to "Not Imported" never reach the board:
// one case per kind of object, each run through every pass, once with the
// layer not imported and once with it bound to a host layer (where the
// object must then appear, so that each case really makes its object).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "pcbmodel/board.h"
#include "pcbmodel/layers.h"
#include "pcbmodel/objects.h"
#include "pcbmodel/wrap_object.h"
#include "translator_fixture.h"

namespace {

// Layer positions of the design.
constexpr uint8_t PosTop = 1, PosBottom = 2, PosAssembly = 3, PosSilk = 4;

// One parameter set. The add callback writes the single record under test into a design that
// already holds footprint 1, component 1 and net 1, so a record may refer to these by number 1.
// With bottomPart set, the part gets side flag 0x02.
struct UnmappedCase {
  const char* name;
  std::function<void(fixture::MaxFileBuilder&)> add;  // after the footprint, component and net
  uint8_t kind;                                       // host object kind made from the record
  bool bottomPart = false;                            // the component lies on the bottom side
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// UnmappedCase. Without it a failing case would be printed as raw bytes instead of its name.
void PrintTo(const UnmappedCase& c, std::ostream* os) { *os << c.name; }

// Translator(), MapLayer() and Objects() come from TranslatorTest, GetParam() from the parameter
// interface. The whole check lives in OnAssemblyLayer, and the two tests differ only in the layer
// they bind and the count they expect.
class UnmappedLayerTest : public TranslatorTest, public ::testing::WithParamInterface<UnmappedCase> {
 protected:
  // Runs every pass with PosAssembly bound to assemblyLayer (0: not imported)
  // and answers the objects of the case's kind on that layer, on the board or
  // in a component; every object found must have a layer.
  size_t OnAssemblyLayer(uint8_t assemblyLayer) {
    fixture::MaxFileBuilder b;
    // One file unit is 1/1000 inch, so the board measures 5 by 5 inches and the part at (1000,
    // 1000) lies an inch in from both edges.
    b.Header().Db({.inchFactor = 1.0 / 1000, .xMax = 5000, .yMax = 5000});
    // Layers get their positions from the order in which they are added: Conn is 0, and the next
    // four must match PosTop to PosSilk. A layer inserted here shifts the constants and the
    // mapping below.
    b.NamedLayer("Conn", 0).NamedLayer("TOP").NamedLayer("BOTTOM");
    // ASY and SILK name each other as opposite. A bottom-side part's drawing stored on SILK
    // therefore has to come out on the assembly layer, which the two BottomSide cases rely on.
    b.Names({"ASY", "ASY", "ASY"}).Layer({.type = 4, .opposite = PosSilk});
    b.Names({"SILK", "SILK", "SILK"}).Layer({.type = 4, .opposite = PosAssembly});
    b.Names({"FP"}).Footprint({});
    b.Names({"U1", "U1", "X"})
        .Component({.x = 1000, .y = 1000, .sideFlags = static_cast<uint8_t>(GetParam().bottomPart ? 0x02 : 0)});
    b.Name("N1").Net({});
    GetParam().add(b);
    LoadDesign(b);
    // The mapping has to be in place before TranslateLayers runs. Only the assembly binding
    // changes between the tests; the other three layers stay bound, so nothing but that binding
    // can account for a different result.
    MapLayer(PosTop, TopLayer);
    MapLayer(PosBottom, BottomLayer);
    MapLayer(PosAssembly, assemblyLayer);
    MapLayer(PosSilk, TopOverlay);
    // These are EXPECT and not ASSERT because a fatal assertion needs a function that returns
    // void, and this one returns a count. A failed pass is reported and the remaining passes still
    // run.
    EXPECT_TRUE(Translator()->TranslateLayers());
    EXPECT_TRUE(Translator()->TranslateNets());
    EXPECT_TRUE(Translator()->TranslateComponents());
    EXPECT_TRUE(Translator()->TranslateObstacles());
    EXPECT_TRUE(Translator()->TranslateConnections());
    EXPECT_TRUE(Translator()->TranslateFreeTexts());

    size_t found = 0;
    // The lambda returns void, which allows the fatal ASSERT_NE: a null wrapper ends this visit
    // before it is dereferenced, and the loop goes on with the next handle.
    auto visit = [&](tarsel::Handle h) {
      const std::unique_ptr<TPCBObject> o = WrapObject(h);
      ASSERT_NE(o, nullptr);
      o->Synchronise(SyncRead);
      // Checked for objects of all seven visited kinds, not just the kind of the case, so an
      // object left behind without a layer fails the test even when it is not the one being
      // counted.
      EXPECT_NE(o->Layer, 0) << "an object of kind " << int(o->ObjectKind) << " has no layer";
      if (o->ObjectKind == GetParam().kind && o->Layer == assemblyLayer) ++found;
    };
    // The board's iterator visits component members too.
    for (uint8_t kind : {ArcObject, PadObject, ViaObject, TrackObject, TextObject, FillObject, PolygonObject})
      for (tarsel::Handle h : Objects(kind)) visit(h);
    return found;
  }
};

TEST_P(UnmappedLayerTest, IsNotOnTheBoardWhenItsLayerIsNotImported) { EXPECT_EQ(OnAssemblyLayer(NoLayer), 0u); }

// Exactly one, not at least one: each record below is drawn so that it yields a single object of
// its kind on this layer. A record with a second segment or text would break the count.
TEST_P(UnmappedLayerTest, IsOnTheBoundLayerOtherwise) { EXPECT_EQ(OnAssemblyLayer(Mechanical1), 1u); }

// Two points make one segment, hence one track.
const std::vector<fixture::PointFields> Line = {{.x = 0, .y = 0}, {.x = 100, .y = 0}};
// The middle point, marked by its kind, is the arc's centre and not a corner. From (100, 0) around
// (0, 0) to (0, 100) is a quarter circle of radius 100, so the three points make one arc and no
// track.
const std::vector<fixture::PointFields> Quarter = {
    {.x = 100, .y = 0}, {.x = 0, .y = 0, .kind = 32}, {.x = 0, .y = 100}};

INSTANTIATE_TEST_SUITE_P(
    Kinds, UnmappedLayerTest,
    ::testing::Values(
        UnmappedCase{"FreeText",
                     [](auto& b) { b.Name("T").Text({.text = "NOTE", .height = 50, .layer = PosAssembly}); },
                     TextObject},
        UnmappedCase{"DesignatorText",
                     [](auto& b) {
                       // The owner is negative for a text that belongs to a component, so -1 is
                       // component 1. The kind number tells the text cases apart: 1 here, then 5,
                       // 2 and 6 below.
                       b.Name("T").Text({.text = "&Comp", .height = 50, .owner = -1, .layer = PosAssembly, .kind = 1});
                     },
                     TextObject},
        UnmappedCase{"InstanceText",
                     [](auto& b) {
                       b.Name("T").Text({.text = "V", .height = 50, .owner = -1, .layer = PosAssembly, .kind = 5});
                     },
                     TextObject},
        UnmappedCase{"FootprintNameText",
                     [](auto& b) {
                       b.Name("T").Text({.text = "FP", .height = 50, .owner = -1, .layer = PosAssembly, .kind = 2});
                     },
                     TextObject},
        UnmappedCase{"FootprintText",
                     [](auto& b) {
                       b.Name("T").Text({.text = "F", .height = 50, .owner = -1, .layer = PosAssembly, .kind = 6});
                     },
                     TextObject},
        UnmappedCase{
            "BottomSideFootprintTextOnTheOppositeLayer",
            [](auto& b) { b.Name("T").Text({.text = "F", .height = 50, .owner = 1, .layer = PosSilk, .kind = 6}); },
            TextObject, true},
        UnmappedCase{"FootprintTrack",
                     [](auto& b) {
                       // A positive owner is a footprint number, so this drawing reaches the board
                       // through component 1, which uses footprint 1. The BoardTrack and BoardArc
                       // cases leave the owner out.
                       b.Name("O").Obstacle({.width = 5, .layer = PosAssembly, .type = 7, .owner = 1, .points = Line});
                     },
                     TrackObject},
        UnmappedCase{"FootprintArc",
                     [](auto& b) {
                       b.Name("O").Obstacle(
                           {.width = 5, .layer = PosAssembly, .type = 7, .owner = 1, .points = Quarter});
                     },
                     ArcObject},
        UnmappedCase{"BottomSideFootprintTrackOnTheOppositeLayer",
                     [](auto& b) {
                       // Drawn on SILK on purpose: the part lies on the bottom, so the track moves
                       // to the opposite layer, ASY. Testing the stored layer instead of the final
                       // one would miss it.
                       b.Name("O").Obstacle({.width = 5, .layer = PosSilk, .type = 7, .owner = 1, .points = Line});
                     },
                     TrackObject, true},
        UnmappedCase{
            "BoardTrack",
            [](auto& b) { b.Name("O").Obstacle({.width = 5, .layer = PosAssembly, .type = 0, .points = Line}); },
            TrackObject},
        UnmappedCase{
            "BoardArc",
            [](auto& b) { b.Name("O").Obstacle({.width = 5, .layer = PosAssembly, .type = 0, .points = Quarter}); },
            ArcObject},
        UnmappedCase{"CopperArea",
                     [](auto& b) {
                       // Net 1 is N1, the only net in the design. The outline is a triangle of
                       // three corners without a repeated first point.
                       b.Name("O").Obstacle({.width = 5,
                                             .layer = PosAssembly,
                                             .type = 1,
                                             .net = 1,
                                             .points = {{.x = 0, .y = 0}, {.x = 100, .y = 0}, {.x = 100, .y = 100}}});
                     },
                     PolygonObject},
        UnmappedCase{"RoutedTrack",
                     [](auto& b) {
                       // A vertex carries the layer of the segment that leaves it, so the last one
                       // needs none. The two vertices make one track 300 units long.
                       b.Connection({.net = 1,
                                     .vertices = {{.x = 0, .y = 0, .width = 10, .layer = PosAssembly},
                                                  {.x = 300, .y = 0, .width = 10}}});
                     },
                     TrackObject},
        UnmappedCase{"RoutedArc",
                     [](auto& b) {
                       // Kind 4 marks the middle vertex as the arc's centre. Both ends lie 300
                       // units from it, so the path is one quarter arc without straight segments.
                       b.Connection({.net = 1,
                                     .vertices = {{.x = 300, .y = 0, .width = 10, .layer = PosAssembly},
                                                  {.x = 0, .y = 0, .width = 10, .layer = PosAssembly, .kind = 4},
                                                  {.x = 0, .y = 300, .width = 10, .layer = PosAssembly}}});
                     },
                     ArcObject}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
