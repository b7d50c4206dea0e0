// The connection pass: routed segments, arcs and vias, their duplicates and
// nets, vias on plane nets, and chains whose neighbours or records are missing.
#include <gmock/gmock.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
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
#include "support/realdata.h"
#include "translator_fixture.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

namespace {

constexpr int PosTop = 1, PosBottom = 2, PosInner = 3, PosDrill = 4, PosPlane = 5;
constexpr int32_t Mil10 = 100000;  // 12 file units

using V = fixture::VertexFields;

class ConnectionsTest : public TranslatorTest {
 protected:
  // 1/1200 inch per unit; via stack 1: 10 mil with a 5 mil hole; via stack 2:
  // the same pad with a 4 mil hole; via stack 3: top and bottom differ.
  fixture::MaxFileBuilder Design() {
    fixture::MaxFileBuilder b;
    b.Header().Db({.inchFactor = 1.0 / 1200, .xMax = 12000, .yMax = 12000});
    b.NamedLayer("Conn").NamedLayer("TOP").NamedLayer("BOTTOM").NamedLayer("INNER").NamedLayer("DRILL");
    b.NamedLayer("PLANE", 2);
    b.Name("V1").ThruCode(
        {.layers = {{PosTop, Square(6)}, {PosBottom, Square(6)}, {PosInner, Square(6)}, {PosDrill, Square(3)}}});
    b.Name("V2").ThruCode({.layers = {{PosTop, Square(6)},
                                      {PosBottom, Square(6)},
                                      {PosInner, Square(6)},
                                      {PosDrill, {.left = 2, .below = 3, .right = 3, .above = 3}}}});
    b.Name("V3").ThruCode(
        {.layers = {{PosTop, Square(6)}, {PosBottom, Square(9)}, {PosInner, Square(3)}, {PosDrill, Square(3)}}});
    return b;
  }
  void LoadAndMap(fixture::MaxFileBuilder& b) {
    LoadDesign(b);
    MapLayer(PosTop, TopLayer);
    MapLayer(PosBottom, BottomLayer);
    MapLayer(PosInner, MidLayer1);
    MapLayer(PosDrill, DrillGuide);
  }
  TOrcadConnectionRec Connection(int i) { return TOrcadConnectionRec(design->GetConnection(i)->Body()); }
  size_t Events(const std::string& prefix) {
    const auto events = ImportEvents();
    return std::count_if(events.begin(), events.end(), [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
  }
};

// --- tracks ------------------------------------------------------------------------

TEST_F(ConnectionsTest, ASegmentSharedByTwoConnectionsGivesOneTrackAndAnotherWidthASecond) {
  auto b = Design();
  b.Connection({.vertices = {V{.x = 0, .y = 0, .width = 12, .layer = PosTop},
                             V{.x = 120, .y = 0, .width = 12, .layer = PosTop}}});
  // The same segment, stored the other way round.
  b.Connection({.vertices = {V{.x = 120, .y = 0, .width = 12, .layer = PosTop},
                             V{.x = 0, .y = 0, .width = 12, .layer = PosTop}}});
  // Same ends, twice as wide.
  b.Connection({.vertices = {V{.x = 0, .y = 0, .width = 24, .layer = PosTop},
                             V{.x = 120, .y = 0, .width = 24, .layer = PosTop}}});
  // Same ends and width on another layer.
  b.Connection({.vertices = {V{.x = 0, .y = 0, .width = 12, .layer = PosBottom},
                             V{.x = 120, .y = 0, .width = 12, .layer = PosBottom}}});
  LoadAndMap(b);

  EXPECT_TRUE(Translator()->TranslateConnections());

  std::set<std::tuple<int32_t, int32_t, int32_t, int32_t, int32_t, int>> tracks;
  for (auto h : Objects(TrackObject)) {
    auto t = Read<TPcbTrack>(h);
    tracks.insert({t->X, t->Y, t->X2, t->Y2, t->Width, t->Layer});
  }
  EXPECT_EQ(tracks, (std::set<std::tuple<int32_t, int32_t, int32_t, int32_t, int32_t, int>>{
                        {0, 0, 1000000, 0, Mil10, TopLayer},
                        {0, 0, 1000000, 0, 2 * Mil10, TopLayer},
                        {0, 0, 1000000, 0, Mil10, BottomLayer}}));
  EXPECT_EQ(Events("Track Added At: "), 3u);
  EXPECT_THAT(ImportEvents(), Contains("Import Events: Signal Track Information."));
}

// A segment is keyed on what its track is made from: its ends (either way
// round), its layer and the width the track takes (the first vertex's).
TEST_F(ConnectionsTest, DuplicateSegmentsAreTheOnesThatMakeTheSameTrack) {
  auto b = Design();
  auto chain = [&](V from, V to) { b.Connection({.vertices = {from, to}}); };
  const V a{.x = 0, .y = 0, .width = 12, .layer = PosTop};
  const V c{.x = 120, .y = 120, .width = 12, .layer = PosTop};
  chain(a, c);
  // The other diagonal of the same square: another track.
  chain(V{.x = 0, .y = 120, .width = 12, .layer = PosTop}, V{.x = 120, .y = 0, .width = 12, .layer = PosTop});
  // Only the first vertex's width differs: the track is wider, a new one.
  chain(V{.x = 0, .y = 0, .width = 24, .layer = PosTop}, c);
  // Only the second vertex's width differs: the same track as the first.
  chain(a, V{.x = 120, .y = 120, .width = 36, .layer = PosTop});
  // The first segment stored the other way round, and with no width of its
  // own (10 mil, as 12 units are): the same track again.
  chain(c, a);
  chain(V{.x = 0, .y = 0, .width = 0, .layer = PosTop}, c);
  LoadAndMap(b);

  Translator()->TranslateConnections();

  std::multiset<std::tuple<int32_t, int32_t, int32_t, int32_t, int32_t>> tracks;
  for (auto h : Objects(TrackObject)) {
    auto t = Read<TPcbTrack>(h);
    const bool swap = std::make_pair(t->X2, t->Y2) < std::make_pair(t->X, t->Y);
    tracks.insert(swap ? std::make_tuple(t->X2, t->Y2, t->X, t->Y, t->Width)
                       : std::make_tuple(t->X, t->Y, t->X2, t->Y2, t->Width));
  }
  const int32_t far = 1000000;
  EXPECT_EQ(tracks, (std::multiset<std::tuple<int32_t, int32_t, int32_t, int32_t, int32_t>>{
                        {0, 0, far, far, Mil10}, {0, far, far, 0, Mil10}, {0, 0, far, far, 2 * Mil10}}));
  EXPECT_EQ(Events("Track Added At: "), 3u);
}

TEST_F(ConnectionsTest, TrackWidthAndLayerFallBackAsTheChainAllows) {
  auto b = Design();
  // Width 0 gives 10 mil; a layer that is not imported gives a track that is
  // reported but kept off the board.
  b.Connection(
      {.vertices = {V{.x = 0, .y = 0, .width = 0, .layer = PosTop}, V{.x = 120, .y = 0, .width = 36, .layer = PosTop},
                    V{.x = 240, .y = 0, .width = 12, .layer = 9}, V{.x = 360, .y = 0}}});
  LoadAndMap(b);
  Translator()->TranslateConnections();
  std::vector<std::pair<int32_t, int32_t>> tracks;
  for (auto h : Objects(TrackObject)) {
    auto t = Read<TPcbTrack>(h);
    tracks.push_back({t->X, t->Width});
  }
  EXPECT_THAT(tracks, UnorderedElementsAre(std::pair<int32_t, int32_t>{0, Mil10},
                                           std::pair<int32_t, int32_t>{1000000, 3 * Mil10}));
  EXPECT_EQ(Events("Track Added At: "), 3u);
}

// A board in 0.01 um units: 20 mil is 50800 units and 30 mil 76200, widths
// whose 16 low bits read negative and beyond.
TEST_F(ConnectionsTest, WidthsOfAFineUnitBoardAreWholeInt32Values) {
  fixture::MaxFileBuilder b;
  b.Header().Db({.inchFactor = 1.0 / 2540000, .xMax = 2540000, .yMax = 2540000});
  b.NamedLayer("Conn").NamedLayer("TOP");
  b.Connection({.vertices = {V{.x = 0, .y = 0, .width = 50800, .layer = PosTop},
                             V{.x = 254000, .y = 0, .width = 50800, .layer = PosTop},
                             V{.x = 254000, .y = 254000, .width = 76200, .layer = PosTop, .kind = 4},
                             V{.x = 508000, .y = 254000, .width = 50800, .layer = PosTop}}});
  LoadDesign(b);
  MapLayer(PosTop, TopLayer);
  Translator()->TranslateConnections();
  auto tracks = Objects(TrackObject);
  ASSERT_EQ(tracks.size(), 1u);
  EXPECT_EQ(Read<TPcbTrack>(tracks[0])->Width, 2 * Mil10);
  auto arcs = Objects(ArcObject);
  ASSERT_EQ(arcs.size(), 1u);
  EXPECT_EQ(Read<TPcbArc>(arcs[0])->Width, 3 * Mil10);  // the centre's width
}

TEST_F(ConnectionsTest, AnUnroutedChainGivesNoTrackButItsVias) {
  auto b = Design();
  b.Connection({.vertices = {V{.x = 0, .y = 0}, V{.x = 120, .y = 0, .via = 1}, V{.x = 240, .y = 120}}});
  LoadAndMap(b);
  Translator()->TranslateConnections();
  EXPECT_THAT(Objects(TrackObject), IsEmpty());
  auto vias = Objects(ViaObject);
  ASSERT_EQ(vias.size(), 1u);
  auto via = Read<TPcbVia>(vias[0]);
  EXPECT_EQ(via->X, 1000000);
  EXPECT_EQ(via->Y, 0);
  EXPECT_EQ(via->Size, Mil10);
  EXPECT_EQ(via->HoleSize, Mil10 / 2);
  EXPECT_EQ(Events("Via Added at "), 1u);
}

TEST_F(ConnectionsTest, AViaFlagOnTheFirstVertexAsksForTheViaAtTheSecond) {
  auto b = Design();
  b.Connection({.vertices = {V{.x = 0, .y = 0, .via = 1}, V{.x = 120, .y = 0}}});                // none
  b.Connection({.vertices = {V{.x = 0, .y = 240, .via = 1}, V{.x = 120, .y = 240, .via = 2}}});  // one, at the second
  LoadAndMap(b);
  Translator()->TranslateConnections();
  auto vias = Objects(ViaObject);
  ASSERT_EQ(vias.size(), 1u);
  auto via = Read<TPcbVia>(vias[0]);
  EXPECT_EQ(via->X, 1000000);
  EXPECT_EQ(via->Y, 2000000);
  EXPECT_EQ(via->HoleSize, Translator()->ConvertCoord(5));  // the second vertex's stack
}

// --- vias ---------------------------------------------------------------------------

TEST_F(ConnectionsTest, ViasOnPlaneNetsBecomeMultiLayerPads) {
  auto b = Design();
  b.Name("SIG").Net({});
  b.Name("FLAGGED").Net({.netFlags = 0x10});
  b.Name("GND").Net({});
  b.Name("VCC").Net({});
  for (int16_t n = 1; n <= 4; ++n)
    b.Connection({.net = n, .vertices = {V{.x = 0, .y = 120 * n}, V{.x = 120, .y = 120 * n, .via = 3}}});
  // A copper area of VCC on an internal plane, far from the vias.
  b.Obstacle({.layer = PosPlane,
              .type = 1,
              .net = 4,
              .points = {{.x = 6000, .y = 6000}, {.x = 6120, .y = 6000}, {.x = 6120, .y = 6120}}});
  LoadAndMap(b);
  MapLayer(PosPlane, InternalPlane1 + 1);
  // The target board's "Internal Plane 1" already carries GND.
  {
    TPcbBoard target(Board());
    target.Synchronise(SyncRead);
    target.SynchronisePlanes(SyncRead);
    target.SetPlaneNetName(1, "GND");
    target.SynchronisePlanes(SyncWrite);
  }
  ASSERT_TRUE(Translator()->TranslateNets());
  ASSERT_TRUE(Translator()->TranslateObstacles());
  const size_t areaPads = Objects(PadObject).size();

  EXPECT_FALSE(Translator()->IsPlaneNet(Connection(0)));
  EXPECT_TRUE(Translator()->IsPlaneNet(Connection(1)));
  EXPECT_TRUE(Translator()->IsPlaneNet(Connection(2)));
  EXPECT_TRUE(Translator()->IsPlaneNet(Connection(3)));

  Translator()->TranslateConnections();

  auto vias = Objects(ViaObject);
  ASSERT_EQ(vias.size(), 1u);
  EXPECT_EQ(Read<TPcbVia>(vias[0])->Y, 1000000);
  auto pads = Objects(PadObject);
  ASSERT_EQ(pads.size(), areaPads + 3u);
  for (auto h : pads) {
    auto pad = Read<TPcbPad>(h);
    EXPECT_EQ(pad->Layer, MultiLayer);
    EXPECT_EQ(pad->TopXSize, Mil10);
    EXPECT_EQ(pad->MidXSize, Mil10 / 2);  // the stack's table, as for component pads
    EXPECT_EQ(pad->BotXSize, Translator()->ConvertCoord(18));
    EXPECT_EQ(pad->HoleSize, Mil10 / 2);
    EXPECT_EQ(pad->StateByte, 1);
    EXPECT_EQ(pad->Name.Str(), "");
    EXPECT_EQ(pad->X, 1000000);  // no centre correction
  }
  EXPECT_EQ(Events("Component Pad Added: "), 3u);
}

// Whether a net is a plane net is asked once per net in the pass: nets that
// come by turns keep each its own answer, and a net number no record has
// (or one past the table) gives vias, as IsPlaneNet answers.
TEST_F(ConnectionsTest, EachNetKeepsItsOwnPlaneAnswerThroughThePass) {
  auto b = Design();
  b.Name("SIG").Net({});
  b.Name("FLAGGED").Net({.netFlags = 0x10});
  const int16_t nets[] = {1, 2, 1, 2, 99, 0, -3, 2, 1};
  for (int16_t i = 0; i < 9; ++i)
    b.Connection({.net = nets[i], .vertices = {V{.x = 0, .y = 120 * i}, V{.x = 120, .y = 120 * i, .via = 1}}});
  LoadAndMap(b);
  ASSERT_TRUE(Translator()->TranslateNets());
  Translator()->TranslateConnections();
  std::set<int32_t> viaRows, padRows;
  for (auto h : Objects(ViaObject)) viaRows.insert(Read<TPcbVia>(h)->Y / 1000000);
  for (auto h : Objects(PadObject)) padRows.insert(Read<TPcbPad>(h)->Y / 1000000);
  EXPECT_EQ(viaRows, (std::set<int32_t>{0, 2, 4, 5, 6, 8}));
  EXPECT_EQ(padRows, (std::set<int32_t>{1, 3, 7}));
}

TEST_F(ConnectionsTest, AViaAtThePlaceAndWithTheHoleOfAnotherIsDropped) {
  auto b = Design();
  b.Name("GND").Net({.netFlags = 0x10});
  b.Connection({.vertices = {V{.x = 0, .y = 0}, V{.x = 120, .y = 0, .via = 1}}});
  b.Connection({.vertices = {V{.x = 240, .y = 0}, V{.x = 120, .y = 0, .via = 1}}});  // the same via
  b.Connection({.vertices = {V{.x = 240, .y = 0}, V{.x = 120, .y = 0, .via = 2}}});  // another hole
  b.Connection({.vertices = {V{.x = 240, .y = 0}, V{.x = 121, .y = 0, .via = 1}}});  // nearby, elsewhere
  // Two via pads on a plane net at one place.
  b.Connection({.net = 1, .vertices = {V{.x = 0, .y = 600}, V{.x = 120, .y = 600, .via = 1}}});
  b.Connection({.net = 1, .vertices = {V{.x = 240, .y = 600}, V{.x = 120, .y = 600, .via = 1}}});
  LoadAndMap(b);
  const size_t alive = korvex::LiveObjectCount();

  Translator()->TranslateConnections();

  EXPECT_EQ(Objects(ViaObject).size(), 3u);
  EXPECT_EQ(Objects(PadObject).size(), 1u);
  EXPECT_EQ(Events("Via Added at "), 3u);
  // The dropped via and pad are destroyed in the host, not left behind.
  EXPECT_EQ(korvex::LiveObjectCount() - alive, 4u);
}

TEST_F(ConnectionsTest, TracksArcsAndViasJoinTheNetOfTheConnection) {
  auto b = Design();
  b.Name("N1").Net({});
  b.Connection({.net = 1,
                .vertices = {V{.x = 0, .y = 0, .width = 12, .layer = PosTop},
                             V{.x = 120, .y = 0, .width = 12, .via = 1, .layer = PosTop},
                             V{.x = 120, .y = 120, .width = 12, .layer = PosTop, .kind = 4},
                             V{.x = 240, .y = 120, .layer = PosTop}}});
  b.Connection({.net = 9, .vertices = {V{.x = 0, .y = 600, .layer = PosTop}, V{.x = 120, .y = 600, .layer = PosTop}}});
  LoadAndMap(b);
  ASSERT_TRUE(Translator()->TranslateNets());
  tarsel::Handle net = Translator()->NetHandle(1);
  ASSERT_NE(net, nullptr);

  Translator()->TranslateConnections();

  std::vector<uint8_t> inNet;
  for (uint8_t kind : {TrackObject, ArcObject, ViaObject, PadObject}) {
    ForEachHostObject(net, kind, [&](tarsel::Handle h) {
      inNet.push_back(GetObjectKind(h));
      return true;
    });
  }
  EXPECT_THAT(inNet, UnorderedElementsAre(TrackObject, ArcObject, ViaObject));
  for (auto h : Objects(TrackObject)) {
    auto t = Read<TPcbTrack>(h);
    EXPECT_EQ(t->Net, t->Y == 0 ? net : nullptr);  // net 9 has no host net
  }
}

TEST_F(ConnectionsTest, AViaWhoseStackIsMissingIsReportedAndNotMade) {
  auto b = Design();
  b.Name("N1").Net({});
  b.Connection({.net = 1, .vertices = {V{.x = 0, .y = 0}, V{.x = 120, .y = 0, .via = 7}}});
  LoadAndMap(b);
  ASSERT_TRUE(Translator()->TranslateNets());
  Translator()->TranslateConnections();
  EXPECT_THAT(Objects(ViaObject), IsEmpty());
  EXPECT_THAT(Objects(PadObject), IsEmpty());
  EXPECT_THAT(ImportWarnings(),
              ElementsAre("WARNING: Via pad stack 7 of net N1 does not exist.", "          The via is not imported."));
  EXPECT_EQ(report.ImportWarningCount, 1);
}

// --- arcs ---------------------------------------------------------------------------

TEST_F(ConnectionsTest, ArcCentreVerticesGiveArcsAndARepeatedArcIsDropped) {
  auto b = Design();
  // From (100, 0) mil around the origin to (0, 100) mil.
  const std::vector<V> quarter = {V{.x = 120, .y = 0, .width = 12, .layer = PosTop},
                                  V{.x = 0, .y = 0, .width = 24, .layer = PosTop, .kind = 4},
                                  V{.x = 0, .y = 120, .layer = PosTop}};
  b.Connection({.vertices = quarter});
  b.Connection({.vertices = quarter});
  LoadAndMap(b);
  const size_t alive = korvex::LiveObjectCount();

  Translator()->TranslateConnections();

  auto arcs = Objects(ArcObject);
  ASSERT_EQ(arcs.size(), 1u);
  auto arc = Read<TPcbArc>(arcs[0]);
  EXPECT_EQ(arc->X, 0);
  EXPECT_EQ(arc->Y, 0);
  EXPECT_EQ(arc->Radius, 1000000);
  EXPECT_EQ(arc->Width, 2 * Mil10);  // the centre's width
  EXPECT_EQ(arc->Layer, TopLayer);
  EXPECT_DOUBLE_EQ(arc->StartAngle, 0.0);
  EXPECT_DOUBLE_EQ(arc->EndAngle, 90.0);
  EXPECT_THAT(Objects(TrackObject), IsEmpty());  // both segments belong to the arc
  EXPECT_EQ(Events("Arc Added At: "), 1u);
  EXPECT_EQ(korvex::LiveObjectCount() - alive, 1u);  // the repeated arc was destroyed
}

TEST_F(ConnectionsTest, AnArcCentreEndingTheChainMakesNoArc) {
  auto b = Design();
  b.Connection({.vertices = {V{.x = 0, .y = 0, .layer = PosTop}, V{.x = 120, .y = 0, .layer = PosTop},
                             V{.x = 240, .y = 0, .layer = PosTop, .kind = 4}}});
  LoadAndMap(b);
  EXPECT_EQ(Translator()->BuildConnectionArc(Connection(0), 1), nullptr);
  EXPECT_EQ(Translator()->BuildConnectionArc(Connection(0), -1), nullptr);
  Translator()->TranslateConnections();
  EXPECT_THAT(Objects(ArcObject), IsEmpty());
  EXPECT_EQ(Objects(TrackObject).size(), 1u);
}

// A neighbour outside the chain gives no slope. Read as a vertex at the
// origin instead, each of these chains would give the other answer.
struct DirectionCase {
  const char* name;
  std::vector<V> chain;
  int j;
  bool startsAtFirst;
};

TEST_F(ConnectionsTest, ArcDirectionNearTheChainEndsReadsNoVertexOutsideIt) {
  const std::vector<DirectionCase> cases = {
      // j = 0 with three vertices: no Vertex[3], the ratio stays 1.0.
      {"first arc, no segment after it",
       {V{.x = 100, .y = 0}, V{.x = 0, .y = 0, .kind = 4}, V{.x = -100, .y = 10}},
       0,
       true},
      // After an arc centre with j < 3: no Vertex[5], the ratio stays 0.0.
      {"second arc at the end",
       {V{.x = 0, .y = 0}, V{.x = 50, .y = 0, .kind = 4}, V{.x = 100, .y = 0}, V{.x = 150, .y = 0, .kind = 4},
        V{.x = 200, .y = 10}},
       2,
       true},
      // Inside the chain: the slope of the segment before the arc decides.
      // (A flat one gives false, inverted as the end lies up and right.)
      {"flat segment before the arc",
       {V{.x = 0, .y = 0}, V{.x = 100, .y = 10}, V{.x = 150, .y = 10, .kind = 4}, V{.x = 150, .y = 60}},
       1,
       true},
      {"steep segment before the arc",
       {V{.x = 0, .y = 0}, V{.x = 10, .y = 100}, V{.x = 60, .y = 100, .kind = 4}, V{.x = 60, .y = 150}},
       1,
       false},
      // Without an end vertex the ratio alone decides.
      {"no end vertex", {V{.x = 0, .y = 0}, V{.x = 10, .y = 0, .kind = 4}}, 0, true},
  };
  auto b = Design();
  for (const auto& c : cases) b.Connection({.vertices = c.chain});
  LoadAndMap(b);
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(Translator()->ArcStartsAtFirst(Connection(int(i)), cases[i].j), cases[i].startsAtFirst) << cases[i].name;
  }
  EXPECT_FALSE(Translator()->ArcStartsAtFirst(Connection(0), -1));
}

TEST_F(ConnectionsTest, AnArcStartingAtItsSecondEndSwapsItsAngles) {
  auto b = Design();
  // After a steep segment, with the end up and to the right of the start,
  // the arc runs from its end (90 degrees) to its start (180 degrees).
  b.Connection({.vertices = {V{.x = 0, .y = 0, .layer = PosTop}, V{.x = 10, .y = 100, .layer = PosTop},
                             V{.x = 60, .y = 100, .layer = PosTop, .kind = 4}, V{.x = 60, .y = 150, .layer = PosTop}}});
  LoadAndMap(b);
  std::unique_ptr<TPcbArc> arc(Translator()->BuildConnectionArc(Connection(0), 1));
  ASSERT_NE(arc, nullptr);
  EXPECT_DOUBLE_EQ(arc->StartAngle, 90.0);
  EXPECT_DOUBLE_EQ(arc->EndAngle, 180.0);
  PcbApi.PcbApi_DestroyObject(arc->Handle);
}

// On every real board the connection pass makes one track per distinct
// routed segment, as a walk of the records counts them, and no track twice.
// The segments the records ask for are counted before the pass to size its
// duplicate filter; a vertex count that says more (or less) than the record
// holds changes nothing the pass makes from the vertices really there.
TEST_F(ConnectionsTest, ChainsWhoseVertexCountsLieStillGiveEachSegmentOnce) {
  auto b = Design();
  const std::vector<V> chain = {V{.x = 0, .y = 0, .width = 12, .layer = PosTop},
                                V{.x = 120, .y = 0, .width = 12, .layer = PosTop},
                                V{.x = 120, .y = 120, .width = 12, .layer = PosTop}};
  b.Connection({.vertices = chain, .vertexCount = 30000});          // three vertices, a count of 30000
  b.Connection({.vertices = chain, .vertexCount = -3});             // a negative count: no chain
  for (int i = 0; i < 200; ++i) b.Connection({.vertices = chain});  // the same segments again
  // More segments than the first records' bytes promise.
  for (int i = 0; i < 300; ++i)
    b.Connection({.vertices = {V{.x = 12 * i, .y = 600, .width = 12, .layer = PosBottom},
                               V{.x = 12 * i + 12, .y = 612, .width = 12, .layer = PosBottom}}});
  LoadAndMap(b);

  Translator()->TranslateConnections();

  std::map<std::tuple<int32_t, int32_t, int32_t, int32_t, int>, int> tracks;
  for (auto h : Objects(TrackObject)) {
    auto t = Read<TPcbTrack>(h);
    ++tracks[{t->X, t->Y, t->X2, t->Y2, t->Layer}];
  }
  const int32_t far = 1000000;
  EXPECT_EQ((tracks[{0, 0, far, 0, TopLayer}]), 1);
  EXPECT_EQ((tracks[{far, 0, far, far, TopLayer}]), 1);
  int bottom = 0;
  for (const auto& [key, count] : tracks) {
    EXPECT_EQ(count, 1) << "identical tracks";
    bottom += std::get<4>(key) == BottomLayer;
  }
  EXPECT_EQ(bottom, 300);
  EXPECT_EQ(Events("Track Added At: "), tracks.size());
}

TEST_F(ConnectionsTest, EveryRealBoardGetsEachDistinctSegmentOnce) {
  int boards = 0;
  for (const auto& file : fixture::RealDataFiles()) {
    if (file.extension() != ".MAX") continue;
    SCOPED_TRACE(file.filename().string());
    path = file.string();
    TUnreportedLoadLog log;
    THostProgress bar;
    TOrcadLoader loader(log, bar);
    design.reset(loader.Load(path));
    ASSERT_NE(design, nullptr);
    MakeTranslator();
    // Every OrCAD layer on a host layer of its own.
    for (int i = 1; i <= 30; ++i) MapLayer(i, static_cast<uint8_t>(i));

    using Key = std::tuple<int32_t, int32_t, int32_t, int32_t, int32_t, int>;
    auto key = [](int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, int layer) {
      return std::make_pair(x2, y2) < std::make_pair(x1, y1) ? Key{x2, y2, x1, y1, width, layer}
                                                             : Key{x1, y1, x2, y2, width, layer};
    };
    std::set<Key> distinct;
    for (const auto& rec : design->Connections) {
      const TOrcadBody body = rec->Body();
      const int n = body.I16(34);
      for (int j = 0; j + 1 < n; ++j) {
        const int at = 36 + 20 * j;
        const bool centre = body.I16(at + 14) == 4, nextCentre = body.I16(at + 20 + 14) == 4;
        if (centre || nextCentre || body.U8(at + 13) == 0) continue;
        const int32_t w = body.I32(at + 8);
        distinct.insert(key(Translator()->ConvertCoord(body.I32(at)), Translator()->ConvertCoord(body.I32(at + 4)),
                            Translator()->ConvertCoord(body.I32(at + 20)),
                            Translator()->ConvertCoord(body.I32(at + 24)),
                            w != 0 ? Translator()->ConvertCoord(w) : Mil10, body.U8(at + 13)));
      }
    }

    Translator()->TranslateConnections();
    std::multiset<Key> made;
    for (auto h : Objects(TrackObject)) {
      auto t = Read<TPcbTrack>(h);
      EXPECT_GT(t->Width, 0);
      made.insert(key(t->X, t->Y, t->X2, t->Y2, t->Width, t->Layer));
    }
    EXPECT_EQ(std::set<Key>(made.begin(), made.end()), distinct);
    EXPECT_EQ(made.size(), distinct.size()) << "identical tracks";
    ++boards;
    TearDown();
  }
  if (boards == 0) GTEST_SKIP() << "no real boards (IMPORTER_REALDATA names none)";
}

}  // namespace
