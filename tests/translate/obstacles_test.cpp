// Obstacles: board tracks, arcs and copper areas, and the outline geometry
// shared with the other passes.
#include <gmock/gmock.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "orcad/orcad_loader.h"
#include "pcbmodel/board.h"
#include "pcbmodel/groups.h"
#include "pcbmodel/host_progress.h"
#include "pcbmodel/layers.h"
#include "pcbmodel/objects.h"
#include "pcbmodel/pcbapi_binding.h"
#include "realdata.h"
#include "translator_fixture.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr int32_t Mil = 10000;    // host units
constexpr int32_t Unit = 100000;  // one test unit of 12 file units: 10 mil

using Points = std::vector<fixture::PointFields>;

// Outline points in steps of 12 file units (10 mil).
fixture::PointFields P(int32_t x, int32_t y, int16_t kind = 0, int32_t width = 0) {
  // The coordinates are scaled by 12 but the width is not: P(0, 0, 0, 24) has a width of 24 file
  // units, 20 mil. Kind 0 is a plain corner; the tests use 16 and 32 for arc centres.
  return {.x = 12 * x, .y = 12 * y, .width = width, .kind = kind};
}

// Tests here work at two levels. Some call one Build method and read its result back from the
// host; others run the whole obstacle pass and look at the board, the nets and the report.
class ObstaclesTest : public TranslatorTest {
 protected:
  fixture::MaxFileBuilder Design() {
    fixture::MaxFileBuilder b;
    b.Header().Db({.inchFactor = 1.0 / 1200});
    // Positions count from 0, so TOP is layer 1, PLANE2 layer 4 and UNUSED layer 5. The nets added
    // next count from 1: GND is net 1 and VCC net 2.
    for (const char* name : {"Conn", "TOP", "BOTTOM", "PLANE1", "PLANE2", "UNUSED"}) b.NamedLayer(name);
    b.Name("GND").Net({});
    b.Name("VCC").Net({});
    return b;
  }
  // Loads, binds OrCAD layers 1 to 4 (5 stays unbound) and runs the net pass.
  void Ready(fixture::MaxFileBuilder& b) {
    LoadDesign(b);
    MapLayer(1, TopLayer);
    MapLayer(2, BottomLayer);
    MapLayer(3, InternalPlane1);
    MapLayer(4, InternalPlane1 + 1);
    // Obstacles refer to nets by number, so the net table has to be filled before an obstacle is
    // built or translated.
    Translator()->TranslateNets();
  }
  // The index counts from 0 in the order the test added its obstacles, unlike the net numbers,
  // which count from 1.
  TOrcadObstacleRec Obstacle(int i) { return TOrcadObstacleRec(design->GetObstacle(i)->Body()); }
  template <typename T>
  static std::unique_ptr<T> Read(tarsel::Handle h) {
    // A new wrapper is filled from the handle, so the tests see what the host holds and not what a
    // builder left in its own wrapper. Freeing a wrapper does not remove the host object; tests
    // that build objects directly also call PcbApi_DestroyObject.
    auto w = std::make_unique<T>(h);
    w->Synchronise(SyncRead);
    return w;
  }
  std::vector<std::unique_ptr<TPcbTrack>> Tracks() {
    std::vector<std::unique_ptr<TPcbTrack>> out;
    for (auto h : Objects(TrackObject)) out.push_back(Read<TPcbTrack>(h));
    return out;
  }
  // Walks the objects inside one net instead of the board, so it also finds a primitive that
  // joined its net without being put on the board. The callback returns true to keep the walk
  // going.
  static std::vector<tarsel::Handle> Members(tarsel::Handle net, uint8_t kind) {
    std::vector<tarsel::Handle> out;
    ForEachHostObject(net, kind, [&](tarsel::Handle h) {
      out.push_back(h);
      return true;
    });
    return out;
  }
  std::unique_ptr<TPcbPolygon> OnlyPolygon() {
    auto polygons = Objects(PolygonObject);
    EXPECT_EQ(polygons.size(), 1u);
    return polygons.empty() ? nullptr : Read<TPcbPolygon>(polygons[0]);
  }
  // A polygon wrapper with one segment at (x, y), made locally for the
  // outline operations.
  static std::unique_ptr<TPcbPolygon> StartedOutline(int32_t x, int32_t y) {
    auto polygon = std::make_unique<TPcbPolygon>();
    polygon->SegmentCount = 1;
    polygon->Segments[0] = {0, x, y, {}};
    return polygon;
  }
};

// --- geometry -----------------------------------------------------------------------

TEST(AngleAround, GivesTheQuadrantAngleFromZeroToBelow360) {
  // The difference between the extreme coordinates does not fit in 32 bits: INT_MAX minus INT_MIN
  // is 4294967295. The last two cases give 0 and 135 degrees only if the subtraction is done in a
  // wider type. The centre itself has no direction and is given 90.
  struct Case {
    int32_t px, py, cx, cy;
    double angle;
  } cases[] = {
      {10, 0, 0, 0, 0},   {0, 10, 0, 0, 90},    {-10, 0, 0, 0, 180},         {0, -10, 0, 0, 270},
      {10, 10, 0, 0, 45}, {-10, 10, 0, 0, 135}, {-10, -10, 0, 0, 225},       {10, -10, 0, 0, 315},
      {5, 5, 5, 5, 90},  // the centre itself
      {15, 5, 5, 5, 0},   {5, 4, 5, 5, 270},    {INT_MAX, 0, INT_MIN, 0, 0}, {INT_MIN, INT_MAX, INT_MAX, INT_MIN, 135}};
  for (const auto& c : cases) {
    double a = TOrcadTranslator::AngleAround(c.px, c.py, c.cx, c.cy);
    EXPECT_NEAR(a, c.angle, 1e-9) << c.px << "," << c.py << " around " << c.cx << "," << c.cy;
    EXPECT_GE(a, 0.0);
    // The upper bound is open: a point straight to the right gives 0 and not 360, so an angle has
    // one form.
    EXPECT_LT(a, 360.0);
  }
  EXPECT_NEAR(TOrcadTranslator::AngleAround(2, 1, 0, 0), std::atan(0.5) * 180 / M_PI, 1e-12);
  // Just below the axis the result wraps upwards: about -26.565 degrees becomes 333.435.
  EXPECT_NEAR(TOrcadTranslator::AngleAround(2, -1, 0, 0), 360 - std::atan(0.5) * 180 / M_PI, 1e-12);
}

// The three numbers passed to BuildObstacleArc are the indexes of the start, centre and end
// points. Host arcs run counter-clockwise from StartAngle to EndAngle, so centre kind 32 keeps the
// two ends in order and kind 16 swaps them: the same three points give 0 to 90 in the first case
// and 90 to 0 in the second.
TEST_F(ObstaclesTest, BuildObstacleArcTakesItsDirectionFromTheCentreKind) {
  auto b = Design();
  // Start (1, 0), centre (0, 0), end (0, 1): kind 32 runs start to end.
  b.Obstacle({.width = 24, .layer = 1, .points = {P(1, 0), P(0, 0, 32), P(0, 1)}});
  b.Obstacle({.layer = 1, .points = {P(1, 0), P(0, 0, 16, 36), P(0, 1)}});
  b.Obstacle({.layer = 0, .points = {P(3, 4), P(0, 0, 32), P(0, 5)}});
  Ready(b);
  struct Case {
    int obstacle;
    double start, end;
    // In the first case the width is the obstacle's, 24 units or 20 mil; in the second it is the
    // centre point's own 36 units. The third has neither and stays at 0, where a track would fall
    // back to 10 mil.
    int32_t width, radius;
    uint8_t layer;
  } cases[] = {{0, 0, 90, 2 * Unit, Unit, TopLayer},
               {1, 90, 0, 3 * Unit, Unit, TopLayer},
               {2, std::atan2(4.0, 3.0) * 180 / M_PI, 90, 0, 5 * Unit, KeepOutLayer}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.obstacle);
    std::unique_ptr<TPcbArc> made(Translator()->BuildObstacleArc(Obstacle(c.obstacle), 0, 1, 2));
    auto arc = Read<TPcbArc>(made->Handle);  // what the host holds
    EXPECT_EQ(arc->X, 0);
    EXPECT_EQ(arc->Y, 0);
    EXPECT_NEAR(arc->StartAngle, c.start, 1e-9);
    EXPECT_NEAR(arc->EndAngle, c.end, 1e-9);
    EXPECT_EQ(arc->Width, c.width);
    EXPECT_EQ(arc->Radius, c.radius);
    EXPECT_EQ(arc->Layer, c.layer);
    // The unique_ptr frees the wrapper alone, so the host object built for this case is destroyed
    // here.
    PcbApi.PcbApi_DestroyObject(made->Handle);
  }
}

TEST_F(ObstaclesTest, AMirroredArcNegatesEveryXAndInvertsTheCentreKind) {
  auto b = Design();
  // Start (2, 0), centre (1, 0), end (1, 1), from start to end: 0 to 90 degrees.
  b.Obstacle({.layer = 1, .points = {P(2, 0), P(1, 0, 32), P(1, 1)}});
  b.Obstacle({.layer = 1, .points = {P(2, 0), P(1, 0, 16), P(1, 1)}});
  Ready(b);
  // The last argument asks for the mirrored arc. Mirroring turns an angle a into 180 - a, so the
  // ends 0 and 90 become 180 and 90. They must then change places for the arc to keep running
  // counter-clockwise, which is what inverting the centre kind does.
  std::unique_ptr<TPcbArc> mirrored(Translator()->BuildObstacleArc(Obstacle(0), 0, 1, 2, true));
  auto arc = Read<TPcbArc>(mirrored->Handle);
  EXPECT_EQ(arc->X, -Unit);
  EXPECT_EQ(arc->Y, 0);
  EXPECT_EQ(arc->Radius, Unit);
  // The mirror image of 0..90 counter-clockwise is 90..180 counter-clockwise.
  EXPECT_NEAR(arc->StartAngle, 90, 1e-9);
  EXPECT_NEAR(arc->EndAngle, 180, 1e-9);
  std::unique_ptr<TPcbArc> other(Translator()->BuildObstacleArc(Obstacle(1), 0, 1, 2, true));
  // Kind 16 runs from 90 to 0 before mirroring; the same two steps turn that into 180 to 90.
  EXPECT_NEAR(other->StartAngle, 180, 1e-9);
  EXPECT_NEAR(other->EndAngle, 90, 1e-9);
  // The design record is left as it was.
  EXPECT_EQ(Obstacle(0).Point(1).PointKind(), 32);
  // The same record is built again without the mirror argument. Its plain angles and positive X
  // show that the earlier mirrored build left nothing behind.
  std::unique_ptr<TPcbArc> plain(Translator()->BuildObstacleArc(Obstacle(0), 0, 1, 2));
  EXPECT_EQ(plain->X, Unit);
  EXPECT_NEAR(plain->StartAngle, 0, 1e-9);
  EXPECT_NEAR(plain->EndAngle, 90, 1e-9);
  for (auto* a : {mirrored.get(), other.get(), plain.get()}) PcbApi.PcbApi_DestroyObject(a->Handle);
}

TEST_F(ObstaclesTest, TrackWidthFallsBackToTheObstacleThenTenMil) {
  auto b = Design();
  // The first point has its own width of 24 units and the second has none. The track from 0 to 1
  // therefore takes 20 mil from its start point, and the one from 1 to 2 takes the obstacle's 36
  // units, 30 mil.
  b.Obstacle({.width = 36, .layer = 2, .points = {P(0, 0, 0, 24), P(1, 0), P(2, 0)}});
  b.Obstacle({.width = 0, .layer = 2, .points = {P(0, 0), P(1, 0)}});
  // A shape two units wide whose first point holds a stale value of 100
  // units: the shape's width is taken; its arc centre's own width is used.
  b.Obstacle({.x1 = 0,
              .y1 = 0,
              .x2 = 24,
              .y2 = 24,
              .width = 36,
              .layer = 2,
              .points = {P(0, 0, 0, 1200), P(2, 0), P(2, 2, 32, 12), P(2, 0)}});
  Ready(b);
  std::unique_ptr<TPcbTrack> a(Translator()->BuildObstacleTrack(Obstacle(0), 0, 1));
  std::unique_ptr<TPcbTrack> c(Translator()->BuildObstacleTrack(Obstacle(0), 1, 2));
  std::unique_ptr<TPcbTrack> d(Translator()->BuildObstacleTrack(Obstacle(1), 0, 1));
  std::unique_ptr<TPcbTrack> e(Translator()->BuildObstacleTrack(Obstacle(2), 0, 1));
  // Points 1, 2 and 3 are start, centre and end. An arc looks for its width at the centre point,
  // here 12 units or 10 mil, where a track looks at its start point.
  std::unique_ptr<TPcbArc> arc(Translator()->BuildObstacleArc(Obstacle(2), 1, 2, 3, false));
  EXPECT_EQ(Read<TPcbTrack>(a->Handle)->Width, 2 * Unit);  // the start point's width
  EXPECT_EQ(Read<TPcbTrack>(c->Handle)->Width, 3 * Unit);  // the obstacle's
  EXPECT_EQ(Read<TPcbTrack>(d->Handle)->Width, 10 * Mil);
  EXPECT_EQ(Read<TPcbTrack>(e->Handle)->Width, 3 * Unit);
  EXPECT_EQ(Read<TPcbArc>(arc->Handle)->Width, Unit);
  PcbApi.PcbApi_DestroyObject(e->Handle);
  PcbApi.PcbApi_DestroyObject(arc->Handle);
  EXPECT_EQ(c->X, Unit);
  EXPECT_EQ(c->X2, 2 * Unit);
  EXPECT_EQ(c->Layer, BottomLayer);
  for (auto* t : {a.get(), c.get(), d.get()}) PcbApi.PcbApi_DestroyObject(t->Handle);
}

// Start and end coincide, so both angles are 0; this is taken as a whole turn and not as an empty
// arc. In steps of 5 degrees that is 72 steps, or 73 points with both ends counted.
TEST_F(ObstaclesTest, AFullCircleGives73Segments) {
  auto b = Design();
  b.Obstacle({.layer = 1, .points = {P(1, 0), P(0, 0, 32), P(1, 0)}});
  Ready(b);
  std::unique_ptr<TPcbArc> arc(Translator()->BuildObstacleArc(Obstacle(0), 0, 1, 2));
  auto outline = StartedOutline(Unit, 0);
  TPcbPolygon& polygon = *outline;
  Translator()->AppendArcToOutline(polygon, *arc);
  // The extra one is the point the outline already had. The arc's first point repeats it and is
  // not merged with it.
  ASSERT_EQ(polygon.SegmentCount, 1 + 73);
  for (int k = 1; k <= 73; ++k) {
    // Segment 1 is at 0 degrees and segment 73 at 360. The tolerance of 2 host units leaves room
    // for rounding the sine and cosine results.
    double angle = (k - 1) * 5.0 * M_PI / 180;
    EXPECT_NEAR(int32_t(polygon.Segments[k].X), std::cos(angle) * Unit, 2) << k;
    EXPECT_NEAR(int32_t(polygon.Segments[k].Y), std::sin(angle) * Unit, 2) << k;
    EXPECT_EQ(int32_t(polygon.Segments[k].Kind), 0);
  }
  EXPECT_EQ(int32_t(polygon.Segments[73].X), Unit);  // back at the start
  EXPECT_EQ(int32_t(polygon.Segments[73].Y), 0);
  PcbApi.PcbApi_DestroyObject(arc->Handle);
}

// A quarter turn is 18 steps of 5 degrees, so 19 points. Tracing must begin at the arc end that
// meets the last outline point; starting at the other end would make the outline jump across the
// arc and come back.
TEST_F(ObstaclesTest, AnArcIsTracedFromTheEndNearestTheOutline) {
  auto b = Design();
  b.Obstacle({.layer = 1, .points = {P(1, 0), P(0, 0, 32), P(0, 1)}});  // 0 to 90
  Ready(b);
  std::unique_ptr<TPcbArc> arc(Translator()->BuildObstacleArc(Obstacle(0), 0, 1, 2));
  auto startOutline = StartedOutline(Unit, 0);  // at the start
  TPcbPolygon& forward = *startOutline;
  Translator()->AppendArcToOutline(forward, *arc);
  auto endOutline = StartedOutline(0, Unit);  // at the end
  TPcbPolygon& backward = *endOutline;
  Translator()->AppendArcToOutline(backward, *arc);
  ASSERT_EQ(forward.SegmentCount, 1 + 19);
  ASSERT_EQ(backward.SegmentCount, 1 + 19);
  for (int k = 1; k <= 19; ++k) {
    // Both outlines hold the same points in opposite order: the forward point k is the backward
    // point 20 - k, so 1 pairs with 19.
    EXPECT_EQ(int32_t(forward.Segments[k].X), int32_t(backward.Segments[20 - k].X)) << k;
    EXPECT_EQ(int32_t(forward.Segments[k].Y), int32_t(backward.Segments[20 - k].Y)) << k;
  }
  EXPECT_EQ(int32_t(backward.Segments[1].X), 0);
  EXPECT_EQ(int32_t(backward.Segments[1].Y), Unit);
  EXPECT_EQ(int32_t(backward.Segments[19].X), Unit);
  EXPECT_EQ(int32_t(backward.Segments[19].Y), 0);
  PcbApi.PcbApi_DestroyObject(arc->Handle);
}

TEST_F(ObstaclesTest, PolygonHatchFollowsFillStyleAndAngle) {
  struct Case {
    uint8_t fillStyle, hatchAngle;
    int32_t width, fillWidth;
    // With fill style 1 the first dimension is the fill width or 20 mil and the second the line
    // width or 10 mil; angle 0 gives style 1, and the other angles tried give 3. With fill style 4
    // both come from the fill width, otherwise 10 and 12 mil, and the line width of 24 is not
    // used. The -1 marks the case where the host's own settings stay.
    int style;
    int32_t d1, d2;
  } cases[] = {
      {1, 0, 0, 0, 1, 20 * Mil, 10 * Mil},
      {1, 1, 0, 0, 3, 20 * Mil, 10 * Mil},
      {1, 255, 24, 36, 3, 3 * Unit, 2 * Unit},
      {2, 90, 24, 0, 0, 20 * Mil, 2 * Unit},
      {4, 0, 24, 0, 3, 10 * Mil, 12 * Mil},
      {4, 0, 24, 36, 3, 3 * Unit, 3 * Unit},
      {0, 0, 24, 36, -1, 0, 0},  // kept as the host made it
  };
  auto b = Design();
  for (const auto& c : cases) {
    b.Obstacle({.width = c.width,
                .fillWidth = c.fillWidth,
                .layer = 1,
                .type = 1,
                .fillStyle = c.fillStyle,
                .hatchAngle = c.hatchAngle,
                .points = {P(1, 2), P(3, 4)}});
  }
  Ready(b);
  // Made to learn the hatch settings of a fresh polygon. They are read into the wrapper before the
  // host object goes, and the last case is compared with them.
  TPcbPolygon host(PcbApi.PcbApi_CreateObject(PolygonObject));
  host.Synchronise(SyncRead);
  PcbApi.PcbApi_DestroyObject(host.Handle);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(i);
    std::unique_ptr<TPcbPolygon> made(Translator()->BuildPolygon(Obstacle(static_cast<int>(i))));
    auto p = Read<TPcbPolygon>(made->Handle);
    EXPECT_EQ(p->TypeFlag, 1);
    EXPECT_EQ(p->Layer, TopLayer);
    // BuildPolygon lays down the first outline point alone, here (1, 2). The remaining points are
    // added when the obstacle pass walks the outline.
    ASSERT_EQ(p->SegmentCount, 1);
    EXPECT_EQ(int32_t(p->Segments[0].X), Unit);
    EXPECT_EQ(int32_t(p->Segments[0].Y), 2 * Unit);
    EXPECT_EQ(p->HatchStyle, c.style < 0 ? host.HatchStyle : c.style);
    EXPECT_EQ(p->HatchDimension1, c.style < 0 ? host.HatchDimension1 : c.d1);
    EXPECT_EQ(p->HatchDimension2, c.style < 0 ? host.HatchDimension2 : c.d2);
    PcbApi.PcbApi_DestroyObject(made->Handle);
  }
}

// A pour's own clearance from other nets is kept with the polygon, for the
// exports that have a place for it; a pour without one (0 or less) clears as
// a track, by the largest of its layer's track-to-track, track-to-via and
// track-to-pad spacings, whatever the other spacings and the other layers hold.
TEST_F(ObstaclesTest, APolygonKeepsItsPoursOwnClearanceOrItsLayersSpacing) {
  fixture::MaxFileBuilder b;
  b.Header().Db({.inchFactor = 1.0 / 1200});
  b.NamedLayer("Conn", 0);
  // The first three spacings are the ones that count, and the largest wins: 12 of 6, 12 and 9,
  // which is 10 mil. The 60s would give 50 mil if one of the others were taken by mistake.
  b.Names({"TOP", "TOP", "TOP"}).Layer({.type = 1, .rules = {6, 12, 9, 60, 60, 60}});
  b.Names({"BOTTOM", "BOTTOM", "BOTTOM"}).Layer({.type = 1, .rules = {18, 6, 6, 3, 3, 3}});
  b.Names({"PLANE1", "PLANE1", "PLANE1"}).Layer({.type = 2, .rules = {6, 6, 24, 48, 48, 48}});
  b.Names({"PLANE2", "PLANE2", "PLANE2"}).Layer({.type = 2});
  b.Names({"UNUSED", "UNUSED", "UNUSED"}).Layer({.type = 4, .rules = {12, 12, 12, 12, 12, 12}});
  b.Name("GND").Net({});
  struct Case {
    uint8_t layer;
    // The own clearance is in file units and the kept one in host units: 18 becomes 15 mil, Unit *
    // 3 / 2. Both 0 and -6 count as having none and fall back to TOP's 10 mil. Layer 4 has no
    // spacings and layer 5 is unbound, so both keep 0.
    int32_t own, kept;
  } cases[] = {{1, 12, Unit},        {1, 18, Unit * 3 / 2}, {1, 0, Unit}, {1, -6, Unit},
               {2, 0, Unit * 3 / 2}, {3, 0, 2 * Unit},      {4, 0, 0},    {5, 0, 0}};
  for (const Case& c : cases)
    b.Obstacle(
        {.layer = c.layer, .type = 18, .fillStyle = 4, .pourClearance = c.own, .points = {P(1, 2), P(3, 4), P(5, 2)}});
  Ready(b);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    std::unique_ptr<TPcbPolygon> made(Translator()->BuildPolygon(Obstacle(static_cast<int>(i))));
    EXPECT_EQ(Read<TPcbPolygon>(made->Handle)->Value3, cases[i].kept);
    PcbApi.PcbApi_DestroyObject(made->Handle);
  }
}

// --- the obstacle pass -------------------------------------------------------------

TEST_F(ObstaclesTest, ATwoPointObstacleOnLayerZeroIsAKeepOutTrack) {
  auto b = Design();
  b.Obstacle({.layer = 0, .type = 0, .points = {P(1, 2), P(3, 4)}});
  Ready(b);
  ASSERT_TRUE(Translator()->TranslateObstacles());
  auto tracks = Tracks();
  ASSERT_EQ(tracks.size(), 1u);
  // Layer 0 is not bound by Ready; the obstacle pass gives it the keep-out layer itself.
  EXPECT_EQ(tracks[0]->Layer, KeepOutLayer);
  EXPECT_EQ(tracks[0]->X, Unit);
  EXPECT_EQ(tracks[0]->Y, 2 * Unit);
  EXPECT_EQ(tracks[0]->X2, 3 * Unit);
  EXPECT_EQ(tracks[0]->Y2, 4 * Unit);
  EXPECT_EQ(tracks[0]->Net, nullptr);
  EXPECT_THAT(ImportEvents(), Contains("Import Events: Detail Track Information."));
  // The report gives coordinates in mils, while the fields above are in host units: 1 * Unit is
  // written as 10mil.
  EXPECT_THAT(ImportEvents(), Contains("Track Added At: 10mil, 20mil To 30mil, 40mil"));
}

// Type 4 outlines are closed and type 0 ones are left open. The first has four points and so three
// sides, and needs a fourth track. The second repeats its first point at the end, where a closing
// track would have no length. The third stays at two sides.
TEST_F(ObstaclesTest, ClosedOutlinesGetAClosingTrackUnlessTheyEndWhereTheyStart) {
  auto b = Design();
  b.Obstacle({.layer = 1, .type = 4, .points = {P(0, 0), P(1, 0), P(1, 1), P(0, 1)}});
  b.Obstacle({.layer = 2, .type = 4, .points = {P(0, 0), P(1, 0), P(1, 1), P(0, 1), P(0, 0)}});
  b.Obstacle({.layer = 1, .type = 0, .points = {P(5, 0), P(6, 0), P(6, 1)}});  // open: no closing
  Ready(b);
  Translator()->TranslateObstacles();
  int top = 0, bottom = 0;
  bool closing = false;
  for (const auto& t : Tracks()) {
    top += t->Layer == TopLayer;
    bottom += t->Layer == BottomLayer;
    // The closing track runs from the last point, (0, 1), back to the first, (0, 0).
    if (t->Layer == TopLayer && t->X == 0 && t->Y == Unit && t->X2 == 0 && t->Y2 == 0) closing = true;
  }
  EXPECT_EQ(top, 4 + 2);
  EXPECT_EQ(bottom, 4);
  EXPECT_TRUE(closing);
}

TEST_F(ObstaclesTest, OutlinePrimitivesJoinTheirNet) {
  auto b = Design();
  // The point at index 2 is an arc centre, so the outline is a track from (0, 0) to (1, 0)
  // followed by an arc from (1, 0) to (0, 1). Both join net 2.
  b.Obstacle({.layer = 1, .net = 2, .points = {P(0, 0), P(1, 0), P(0, 0, 32), P(0, 1)}});
  b.Obstacle({.layer = 1, .net = -32767, .points = {P(0, 0), P(1, 0)}});
  b.Obstacle({.layer = 1, .net = 30000, .points = {P(0, 0), P(1, 0)}});  // beyond every net
  Ready(b);
  Translator()->TranslateObstacles();
  tarsel::Handle vcc = Translator()->NetHandle(2);
  EXPECT_EQ(Members(vcc, TrackObject).size(), 1u);
  EXPECT_EQ(Members(vcc, ArcObject).size(), 1u);
  // One track comes from the first obstacle and one from each of the other two. A net number that
  // is negative or beyond the table leaves the track without a net but does not stop it from being
  // made.
  EXPECT_EQ(Count(TrackObject), 3u);
  EXPECT_EQ(Count(ArcObject), 1u);
  EXPECT_THAT(ImportEvents(), Contains("Arc Added At: 0mil, 0mil"));
}

TEST_F(ObstaclesTest, APrimitiveOnAnUnboundLayerIsReportedAndJoinsItsNetButNotTheBoard) {
  auto b = Design();
  // Layer 5 has no host layer, so the track cannot go on the board. This one has a net to hold it;
  // the next has neither, and the pass has to destroy it after reporting it.
  b.Obstacle({.layer = 5, .net = 1, .points = {P(1, 1), P(2, 2)}});
  b.Obstacle({.layer = 5, .points = {P(1, 1), P(3, 3)}});
  Ready(b);
  // Counted after Ready, so that the difference at the end is the pass's own work: of the two
  // tracks built, the one held by GND remains.
  size_t live = korvex::LiveObjectCount();
  Translator()->TranslateObstacles();
  EXPECT_EQ(Count(TrackObject), 0u);
  auto members = Members(Translator()->NetHandle(1), TrackObject);
  ASSERT_EQ(members.size(), 1u);
  EXPECT_EQ(Read<TPcbTrack>(members[0])->Layer, 0);
  EXPECT_THAT(ImportEvents(), Contains("Track Added At: 10mil, 10mil To 20mil, 20mil"));
  EXPECT_THAT(ImportEvents(), Contains("Track Added At: 10mil, 10mil To 30mil, 30mil"));
  // The one that went nowhere is not left behind in the editor.
  EXPECT_EQ(korvex::LiveObjectCount(), live + 1);
}

TEST_F(ObstaclesTest, ObstaclesWithFewerThanTwoPointsMakeNothing) {
  auto b = Design();
  b.Obstacle({.layer = 1, .type = 0, .points = {P(1, 1)}});
  b.Obstacle({.layer = 1, .type = 4, .points = {P(1, 1)}});
  b.Obstacle({.layer = 1, .type = 0, .points = {}});
  b.Obstacle({.layer = 1, .type = 1, .points = {}});
  b.Obstacle({.layer = 1, .type = 18, .pourFlags = 0x40, .points = {}});
  // The record claims 40 points. The pass works with the two the body holds and makes one track,
  // the only one this test expects.
  b.Obstacle({.layer = 1, .type = 0, .points = {P(1, 1), P(2, 2)}, .pointCount = 40});  // body holds 2
  b.Obstacle({.layer = 1, .type = 0, .points = {P(1, 1), P(0, 0, 32)}});                // ends on a centre
  Ready(b);
  size_t live = korvex::LiveObjectCount();
  Translator()->TranslateObstacles();
  EXPECT_EQ(Count(TrackObject), 1u);
  EXPECT_EQ(Count(ArcObject), 0u);
  EXPECT_EQ(Count(PolygonObject), 0u);
  EXPECT_THAT(ImportWarnings(), IsEmpty());
  // The one live object more is that track: the empty and one-point outlines leave no half-made
  // polygon, track or arc in the editor.
  EXPECT_EQ(korvex::LiveObjectCount(), live + 1);
}

TEST_F(ObstaclesTest, ComponentObstaclesAndOtherTypesAreLeftAlone) {
  auto b = Design();
  // A nonzero owner marks an obstacle as belonging to a component. It has a type and layer that
  // would otherwise make a track, so the owner alone is what keeps it out here.
  b.Obstacle({.layer = 1, .type = 0, .owner = 1, .points = {P(0, 0), P(1, 0)}});
  for (uint8_t type : {3, 5, 20, 2, 7, 99}) b.Obstacle({.layer = 1, .type = type, .points = {P(0, 0), P(1, 0)}});
  Ready(b);
  Translator()->TranslateObstacles();
  EXPECT_EQ(Count(TrackObject), 0u);
  EXPECT_EQ(Count(PolygonObject), 0u);
  EXPECT_THAT(ImportWarnings(), IsEmpty());
}

// An anti-copper area is kept as a keep-out polygon on its layer (no net,
// whatever its record says), its outline with it; one on layer 0 names no
// layer and is not made. Each is still reported.
TEST_F(ObstaclesTest, AntiCopperIsKeptAsAKeepOutAndDoNotFillBeyondEdgeIsReported) {
  auto b = Design();
  // The position in the report comes from x1 and y1, not from the outline points: type 13 is at
  // 1560 units, 1300 mil, and 240 units are 200 mil.
  for (uint8_t type = 13; type <= 17; ++type)
    b.Obstacle(
        {.x1 = 120 * type, .y1 = 240, .layer = 1, .type = type, .net = 1, .points = {P(0, 0), P(1, 0), P(1, 1)}});
  b.Obstacle({.layer = 0, .type = 17, .points = {P(0, 0), P(1, 0), P(1, 1)}});
  b.Obstacle({.x1 = 12, .y1 = -36, .layer = 1, .type = 18, .pourFlags = 0x40, .points = {P(0, 0), P(1, 0), P(1, 1)}});
  // 0xBF has all bits set except 0x40, so no other pour flag brings up the Do Not Fill Beyond Edge
  // warning.
  b.Obstacle({.layer = 1, .type = 1, .pourFlags = 0xBF, .points = {P(0, 0), P(1, 0), P(1, 1)}});
  Ready(b);
  Translator()->TranslateObstacles();
  // Each with a detail line saying where it is, and one saying what became of it.
  std::vector<std::string> expected;
  for (int type = 13; type <= 17; ++type) {
    expected.push_back("WARNING: Anticopper Polygon has been ignored.");
    expected.push_back("          Kept as a keep-out polygon on Top Layer: no pour fills it.");
    expected.push_back("          At " + std::to_string(100 * type) + "mil, 200mil.");
  }
  expected.push_back("WARNING: Anticopper Polygon has been ignored.");
  expected.push_back("          At 0mil, 0mil.");
  expected.push_back("WARNING: The Do Not Fill Beyond Edge option is not translated.");
  expected.push_back("          At 10mil, -30mil.");
  EXPECT_EQ(ImportWarnings(), expected);
  // Five anti-copper areas on TOP, one on layer 0 and one edge option. The indented detail lines
  // are listed as warnings but not counted.
  EXPECT_EQ(report.ImportWarningCount, 7);
  std::multiset<int> flags;
  for (auto h : Objects(PolygonObject)) {
    auto p = Read<TPcbPolygon>(h);
    flags.insert(p->TypeFlag);
    EXPECT_EQ(p->Layer, TopLayer);
    if (p->TypeFlag == tarsel::PolygonKeepOut) {
      EXPECT_EQ(p->Net, nullptr);
      EXPECT_EQ(p->SegmentCount, 3);
    }
  }
  // Type 18 gives flag 0, type 1 gives 1 and the five kept anti-copper areas give 2. The one on
  // layer 0 is absent.
  EXPECT_EQ(flags, (std::multiset<int>{0, 1, 2, 2, 2, 2, 2}));
  // The keep-outs' outlines: two sides and the closing one each, tied to their polygon.
  size_t outline = 0;
  for (auto h : Objects(TrackObject)) outline += Read<TPcbTrack>(h)->Polygon != nullptr;
  // Fourteen tracks: two tied to each of the five keep-outs and two to each of the two copper
  // areas, whose outlines have three points.
  EXPECT_EQ(outline, 5u * 2 + 2 * 2);
}

TEST_F(ObstaclesTest, ACopperAreaBecomesAClosedPolygonOfItsOutline) {
  auto b = Design();
  // A square that ends where it starts, and an area whose first side is an
  // arc from (1, 0) around (1, 1) to (0, 1) with the centre kind 16.
  b.Obstacle({.layer = 1, .type = 18, .net = 1, .points = {P(0, 0), P(2, 0), P(2, 2), P(0, 2), P(0, 0)}});
  // Around (1, 1) the outline's first point is at 270 degrees and the third at 180. Centre kind 16
  // swaps them, so the host arc runs from 180 to 270, a quarter turn, while the outline enters it
  // at the 270 end.
  b.Obstacle({.layer = 2, .type = 1, .points = {P(1, 0), P(1, 1, 16), P(0, 1), P(0, 0)}});
  Ready(b);
  Translator()->TranslateObstacles();
  auto polygons = Objects(PolygonObject);
  ASSERT_EQ(polygons.size(), 2u);

  auto square = Read<TPcbPolygon>(polygons[0]);
  EXPECT_EQ(square->TypeFlag, 0);
  EXPECT_EQ(square->Layer, TopLayer);
  EXPECT_EQ(square->Net, Translator()->NetHandle(1));
  ASSERT_EQ(square->SegmentCount, 4);  // the repeated first point is not counted
  EXPECT_EQ(int32_t(square->Segments[2].X), 2 * Unit);
  EXPECT_EQ(int32_t(square->Segments[2].Y), 2 * Unit);
  EXPECT_EQ(Members(Translator()->NetHandle(1), PolygonObject).size(), 1u);

  // Kind 16: the host arc runs from (0, 1) round to (1, 0); the outline is at
  // (1, 0), its end, so the arc is traced from end to start.
  auto area = Read<TPcbPolygon>(polygons[1]);
  EXPECT_EQ(area->TypeFlag, 1);
  ASSERT_GE(area->SegmentCount, 3);
  EXPECT_EQ(int32_t(area->Segments[0].X), Unit);
  EXPECT_EQ(int32_t(area->Segments[0].Y), 0);
  EXPECT_EQ(int32_t(area->Segments[1].X), Unit);  // the arc's end, at 270 degrees
  EXPECT_EQ(int32_t(area->Segments[1].Y), 0);
  EXPECT_LT(int32_t(area->Segments[2].X), Unit);  // then on towards its start at 180
  // The last outline point is (0, 0). The arc stops at (0, 1), so the straight side after it is in
  // the outline as well.
  EXPECT_EQ(int32_t(area->Segments[area->SegmentCount - 1].X), 0);
  // Outline tracks and arcs belong to their polygon and are not reported.
  auto tracks = Tracks();
  for (const auto& t : tracks) EXPECT_NE(t->Polygon, nullptr);
  EXPECT_THAT(ImportEvents(), Not(Contains(testing::StartsWith("Track Added At"))));
  auto events = ImportEvents();
  EXPECT_EQ(std::count_if(events.begin(), events.end(),
                          [](const std::string& e) { return e.rfind("Polygon Added", 0) == 0; }),
            2);
}

TEST_F(ObstaclesTest, APolygonOnAnInternalPlaneNamesItsNetAsAPlaneNet) {
  auto b = Design();
  b.Obstacle({.layer = 4, .type = 1, .net = 2, .points = {P(0, 0), P(1, 0), P(1, 1)}});
  b.Obstacle({.layer = 3, .type = 1, .points = {P(0, 0), P(1, 0), P(1, 1)}});  // no net
  b.Obstacle({.layer = 1, .type = 1, .net = 1, .points = {P(0, 0), P(1, 0), P(1, 1)}});
  b.Connection({.net = 1}).Connection({.net = 2});
  Ready(b);
  // Connections are looked up from 0: index 0 is the one of net 1, GND, and index 1 the one of net
  // 2, VCC.
  auto onPlane = [&](int i) { return Translator()->IsPlaneNet(TOrcadConnectionRec(design->GetConnection(i)->Body())); };
  // Checked before the pass as well, so that the later true result can come from nothing but the
  // obstacle pass.
  ASSERT_FALSE(onPlane(1));
  Translator()->TranslateObstacles();
  // The connection pass takes VCC for a plane net from now on, GND not.
  EXPECT_TRUE(onPlane(1));
  EXPECT_FALSE(onPlane(0));
  auto polygons = Objects(PolygonObject);
  ASSERT_EQ(polygons.size(), 3u);
  // Option1 is 1 for a polygon on an internal plane, with or without a net, and 0 on a signal
  // layer. A plane polygon without a net sets the option but names no plane net.
  EXPECT_EQ(Read<TPcbPolygon>(polygons[0])->Option1, 1);
  EXPECT_EQ(Read<TPcbPolygon>(polygons[0])->Layer, InternalPlane1 + 1);
  EXPECT_EQ(Read<TPcbPolygon>(polygons[1])->Option1, 1);
  EXPECT_EQ(Read<TPcbPolygon>(polygons[2])->Option1, 0);
}

TEST_F(ObstaclesTest, AnOutlineBeyondThePolygonsRoomIsCutAndReported) {
  auto b = Design();
  Points zigzag;
  for (int k = 0; k < 700; ++k) zigzag.push_back(P(k, k % 2));
  b.Obstacle({.layer = 1, .type = 1, .points = zigzag});
  Points fits;
  // Exactly 500 points is the largest outline that fits. It must come through whole and without a
  // warning, which checks the limit from the inside.
  for (int k = 0; k < 500; ++k) fits.push_back(P(k, k % 2));
  b.Obstacle({.layer = 2, .type = 1, .points = fits});
  Ready(b);
  Translator()->TranslateObstacles();
  auto polygons = Objects(PolygonObject);
  ASSERT_EQ(polygons.size(), 2u);
  auto cut = Read<TPcbPolygon>(polygons[0]);
  EXPECT_EQ(cut->SegmentCount, 500);
  // The cut keeps the beginning of the outline: segment 499 is still point 499, and the 200 points
  // after it are dropped.
  EXPECT_EQ(int32_t(cut->Segments[499].X), 499 * Unit);
  EXPECT_EQ(int32_t(cut->Segments[0].X), 0);
  auto whole = Read<TPcbPolygon>(polygons[1]);
  EXPECT_EQ(whole->SegmentCount, 500);
  EXPECT_EQ(report.ImportWarningCount, 1);  // only the cut one
  EXPECT_THAT(ImportWarnings(), ElementsAre("WARNING: Polygon outline has more than 500 segments and has been cut."));
}

}  // namespace

// --- real designs ------------------------------------------------------------------

namespace {

// Runs the rule step and the passes over real board files instead of built ones, so the checks
// compare the host board with the loaded design and not with fixed numbers.
class RealDesignsTest : public TranslatorTest {
 protected:
  // Loads a real design and binds its usual layers by name.
  bool LoadReal(const std::string& file) {
    path = file;
    THostProgress bar;
    TOrcadLoader loader(report, bar);
    design.reset(loader.Load(path));
    // A load fails when no design comes back or when the status is 392000 or higher. The
    // translator is made after this test because it works on the loaded design.
    if (!design || loader.LoadStatus >= 392000) return false;
    MakeTranslator();
    const std::pair<const char*, uint8_t> names[] = {{"TOP", TopLayer},       {"BOTTOM", BottomLayer},
                                                     {"GND", InternalPlane1}, {"POWER", InternalPlane1 + 1},
                                                     {"INNER1", MidLayer1},   {"INNER2", MidLayer1 + 1}};
    // Looks at no more than the first 31 layers and compares names exactly. A layer whose name is
    // not in the table stays unbound, and its copper areas are then not counted by the test
    // either.
    for (int i = 0; i < 31 && i < static_cast<int>(design->Layers.size()); ++i) {
      std::string name = design->GetName(TOrcadLayerRec(design->GetLayer(i)->Body()).FullName());
      for (const auto& [n, code] : names)
        if (name == n) MapLayer(i, code);
    }
    return true;
  }
};

TEST_F(RealDesignsTest, NetsAndObstaclesOfEveryRealBoardTranslate) {
  std::vector<std::string> files;
  for (const auto& file : fixture::RealDataFiles()) {
    std::string ext = file.extension().string();
    if (ext == ".MAX" || ext == ".max") files.push_back(file.string());
  }
  // Ends the test as skipped and not as passed, so a run without real boards can be told from one
  // that checked them.
  if (files.empty()) GTEST_SKIP() << "no real boards (IMPORTER_REALDATA names none)";
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    SCOPED_TRACE(file);
    ASSERT_TRUE(LoadReal(file));
    Translator()->SetupRules();
    ASSERT_TRUE(Translator()->TranslateNets());
    std::set<std::string> names;
    // A set, because nets of one name share a host net: the host count must equal the number of
    // different names and not the number of net records.
    for (const auto& n : design->Nets) names.insert(design->GetName(TOrcadNetRec(n->Body()).Name()));
    EXPECT_EQ(Count(NetObject), names.size());
    // Net numbers start at 1, so the loop includes design->Nets.size() itself.
    for (size_t n = 1; n <= design->Nets.size(); ++n) EXPECT_NE(Translator()->NetHandle(static_cast<int>(n)), nullptr);

    ASSERT_TRUE(Translator()->TranslateObstacles());
    size_t areas = 0;
    for (const auto& o : design->Obstacles) {
      TOrcadObstacleRec r(o->Body());
      // Repeats the conditions for a polygon to reach the board: no owning component, type 1 or
      // 18, at least one point and a bound layer. If the pass changes which copper areas it
      // accepts, this count has to change with it.
      areas += r.OwnerComponent() == 0 && (r.ObstacleType() == 1 || r.ObstacleType() == 18) && r.PointCount() > 0 &&
               Translator()->HostLayerOf(r.Layer()) != 0;
    }
    auto polygons = Objects(PolygonObject);
    EXPECT_EQ(polygons.size(), areas);
    for (auto h : polygons) {
      TPcbPolygon p0(h);
      p0.Synchronise(SyncRead);
      auto* p = &p0;
      // The same limits as in the built designs: an outline has at least its first point and is
      // cut at 500.
      EXPECT_GE(p->SegmentCount, 1);
      EXPECT_LE(p->SegmentCount, 500);
    }
    TearDown();
  }
}

}  // namespace
