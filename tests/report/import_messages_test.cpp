// The report's import messages: layer bindings, the import events read back
// from objects of the embedded editor, and the import warnings.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "host/korvex/korvex.h"
#include "maxwriter/max_builder.h"
#include "orcad/orcad_pcb.h"
#include "pcbmodel/board.h"
#include "pcbmodel/groups.h"
#include "pcbmodel/objects.h"
#include "pcbmodel/pcbapi_binding.h"
#include "report/report_manager.h"

namespace {

// Checks the exact text, detail level and order of the entries that the report manager appends,
// together with its counters. The fixture gives each test a new board and a new report; objects
// are written to the host through wrapper classes and passed on by handle, so an event test covers
// reading them back as well. Warning tests hand over records or wrappers directly. EventsOf and
// WarningsOf return only what one call added, while the counters keep running through the whole
// test. Coordinates are in host units, 10000 to the mil.
constexpr int32_t Mil = 10000;

// Each list's operation takes its own kinds: a kind of another list, or a
// bare number, does not compile where it does not belong.
template <auto Operation, typename... Args>
constexpr bool Takes = std::is_invocable_v<decltype(Operation), TReportManager&, Args...>;
// The accepted call stands beside the refused ones, which shows that it is the kind argument that
// is refused and not the rest of the list.
static_assert(Takes<&TImportMessages::AddImportEvent, TImportEventKind, tarsel::Handle>);
static_assert(!Takes<&TImportMessages::AddImportEvent, TImportWarningKind, tarsel::Handle>);
static_assert(!Takes<&TImportMessages::AddImportEvent, uint8_t, tarsel::Handle>);
static_assert(Takes<&TImportMessages::AddImportWarning, TImportWarningKind, const TOrcadRecord*, int32_t, TPCBObject*>);
static_assert(!Takes<&TImportMessages::AddImportWarning, TImportEventKind, const TOrcadRecord*, int32_t, TPCBObject*>);
static_assert(!Takes<&TImportMessages::AddImportError, TImportWarningKind>);
static_assert(!Takes<&TImportMessages::StartImportSection, TImportEventKind>);
static_assert(Takes<&TLoadLog::AddLoadWarning, TLoadWarningKind, const uint8_t*, int32_t>);
static_assert(!Takes<&TLoadLog::AddLoadWarning, TLoadEventKind, const uint8_t*, int32_t>);
static_assert(!Takes<&TLoadLog::AddLoadError, TLoadWarningKind, const uint8_t*, int32_t>);

// Holds the open board and the report under test, plus helpers that make host objects and pick out
// newly added entries.
class ImportMessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Binding comes before all else, since Make and the tests call the host through PcbApi.
    BindPcbApi();
    document = korvex::CreateDocument(korvex::DocumentKind::Board, "/tmp/IMPORT.MAX");
    // Stops before the board handle is asked of a null document.
    ASSERT_NE(document, nullptr);
    board = korvex::BoardHandleOf(document);
  }
  // Closes the document with the objects the test put on it, so the next test starts from its own
  // board.
  void TearDown() override { korvex::CloseAllDocuments(); }

  // A new object on the board, written from the wrapper's fields.
  template <typename W, typename Fill>
  tarsel::Handle Make(uint8_t kind, Fill fill) {
    W w(PcbApi.PcbApi_CreateObject(kind));
    // Reading first fills the wrapper with the values of the new object, so fields that fill
    // leaves alone are written back unchanged. A read after fill would overwrite what it set.
    w.Synchronise(SyncRead);
    fill(w);
    w.Synchronise(SyncWrite);
    // Added only once its fields are written, and the handle is returned for the event calls.
    PcbApi.PcbApi_AddObjectToContainer(board, w.Handle);
    return w.Handle;
  }
  tarsel::Handle Track(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return Make<TPcbTrack>(TrackObject, [&](TPcbTrack& t) {
      t.X = x1, t.Y = y1, t.X2 = x2, t.Y2 = y2, t.Width = 10 * Mil, t.Layer = TopLayer;
    });
  }
  tarsel::Handle Arc(int32_t x, int32_t y) {
    return Make<TPcbArc>(ArcObject, [&](TPcbArc& a) {
      a.X = x, a.Y = y, a.Radius = 20 * Mil, a.EndAngle = 90, a.Width = Mil, a.Layer = TopLayer;
    });
  }
  tarsel::Handle Text(const std::string& s) {
    return Make<TPcbText>(TextObject, [&](TPcbText& t) {
      // The width is set here because the callers only care about the end points; no track event
      // prints it.
      t.Text.Assign(s);
      t.Height = 60 * Mil;
      t.Layer = TopOverlay;
    });
  }
  // The entries the call appended.
  std::vector<TReportEntry> EventsOf(uint8_t kind, tarsel::Handle object) {
    // Remembers the length of the list so that entries from earlier calls in the same test are cut
    // off.
    const size_t before = report.ImportEvents.Count();
    // The cast lets tests pass numbers that no enumerator has, which the typed interface refuses
    // without it.
    report.AddImportEvent(static_cast<TImportEventKind>(kind), object);
    const std::vector<TReportEntry> all = report.ImportEvents.Entries();
    return {all.begin() + static_cast<long>(before), all.end()};
  }
  std::vector<TReportEntry> WarningsOf(uint8_t kind, const TOrcadRecord* record, int32_t layer = 0,
                                       TPCBObject* object = nullptr) {
    // Works as EventsOf does, but the call also raises ImportWarningCount, which tests compare
    // across several calls.
    const size_t before = report.ImportWarnings.Count();
    report.AddImportWarning(static_cast<TImportWarningKind>(kind), record, layer, object);
    const std::vector<TReportEntry> all = report.ImportWarnings.Entries();
    return {all.begin() + static_cast<long>(before), all.end()};
  }

  korvex::Document* document = nullptr;
  tarsel::Handle board = nullptr;
  // A member, so every test starts with empty lists and counters at zero.
  TReportManager report;
};

using Entries = std::vector<TReportEntry>;

// The number beside each text is the entry's detail level. A host layer of 0 means that the layer
// has no counterpart and gives the "not imported" wording.
TEST_F(ImportMessagesTest, LayerBindings) {
  report.AddLayerMapping("TOP", TopLayer);
  report.AddLayerMapping("SMTOP", 37);
  report.AddLayerMapping("Conn", 0);
  EXPECT_EQ(report.ImportEvents.Entries(), (Entries{{"    Orcad Layer TOP mapped to Tarsel Layer Top Layer", 2},
                                                    {"    Orcad Layer SMTOP mapped to Tarsel Layer Top Solder Mask", 2},
                                                    {"    Orcad Layer Conn is not imported", 2}}));
}

TEST_F(ImportMessagesTest, PrimitiveEventsWriteCoordinatesInMils) {
  // Multiplying before dividing keeps the fraction in whole numbers: -25 * 10000 / 10 = -25000
  // units, which prints as -2.5mil. In the same way 125 * 10000 / 10 gives 12.5mil.
  const tarsel::Handle track = Track(10 * Mil, -25 * Mil / 10, 30 * Mil, 40 * Mil);
  const tarsel::Handle arc = Arc(125 * Mil / 10, -7 * Mil);
  const tarsel::Handle via =
      Make<TPcbVia>(ViaObject, [](TPcbVia& v) { v.X = Mil, v.Y = -2 * Mil, v.Size = 40 * Mil, v.HoleSize = 20 * Mil; });
  // Whole values print without decimals, and the negative sign stays with its number.
  EXPECT_EQ(EventsOf(10, track), (Entries{{"Track Added At: 10mil, -2.5mil To 30mil, 40mil", 3}}));
  EXPECT_EQ(EventsOf(9, arc), (Entries{{"Arc Added At: 12.5mil, -7mil", 3}}));
  EXPECT_EQ(EventsOf(11, via), (Entries{{"Via Added at 1mil, -2mil", 3}}));
  EXPECT_EQ(EventsOf(12, Text("HELLO")), (Entries{{"Text Added: HELLO", 2}}));
}

TEST_F(ImportMessagesTest, PrimitivesAddedToAComponentOrAnObstacle) {
  const tarsel::Handle track = Track(0, 0, Mil, 2 * Mil);
  const tarsel::Handle arc = Arc(3 * Mil, 4 * Mil);
  const tarsel::Handle text = Text("REF");
  const std::string trackEntry = "Track Added At: 0mil, 0mil To 1mil, 2mil";
  const std::string arcEntry = "Arc Added At: 3mil, 4mil";

  // Kind 4 writes a heading and then the entry of the track or arc itself, so one call gives two
  // entries.
  EXPECT_EQ(EventsOf(4, track), (Entries{{"Added To Component", 3}, {trackEntry, 3}}));
  EXPECT_EQ(EventsOf(4, arc), (Entries{{"Added To Component", 3}, {arcEntry, 3}}));
  // For a text, kind 4 stops after the heading; it takes kind 5 to add the line with the text.
  EXPECT_EQ(EventsOf(4, text), (Entries{{"Added To Component", 3}}));
  EXPECT_EQ(EventsOf(5, text), (Entries{{"Added To Component", 3}, {"Text Added: REF", 2}}));
  // Kind 13 writes the same track and arc lines without a heading, and for a text it writes
  // nothing.
  EXPECT_EQ(EventsOf(13, track), (Entries{{trackEntry, 3}}));
  EXPECT_EQ(EventsOf(13, arc), (Entries{{arcEntry, 3}}));
  EXPECT_TRUE(EventsOf(13, text).empty());
}

TEST_F(ImportMessagesTest, GroupEvents) {
  // Rules come from their own create call, so the read, fill, write and add steps of Make are
  // repeated here by hand.
  TPcbRuleEx rule(PcbApi.PcbApi_CreateRuleObject(MaxMinWidthRule));
  rule.Synchronise(SyncRead);
  rule.RuleKind = MaxMinWidthRule;
  rule.Synchronise(SyncWrite);
  PcbApi.PcbApi_AddObjectToContainer(board, rule.Handle);
  EXPECT_EQ(EventsOf(0, rule.Handle), (Entries{{"Rule Added: Max Min Width Rule", 2}}));

  const tarsel::Handle net = Make<TPcbNet>(NetObject, [](TPcbNet& n) { n.Name.Assign("GND"); });
  EXPECT_EQ(EventsOf(1, net), (Entries{{"Net Added: GND", 2}}));

  // Classes too have a create call of their own; the argument 1 gives the class that the event
  // calls a component class.
  TPCBObjectClass cls(PcbApi.PcbApi_CreateClassObjectEx(1));
  cls.Synchronise(SyncRead);
  cls.Name.Assign("Ports");
  cls.Synchronise(SyncWrite);
  PcbApi.PcbApi_AddObjectToContainer(board, cls.Handle);
  EXPECT_EQ(EventsOf(2, cls.Handle), (Entries{{"Component Class Added: Ports", 2}}));
  // The generic wrapper has no name.
  EXPECT_EQ(EventsOf(3, cls.Handle), (Entries{{"Object Added to Class: ", 3}}));
}

TEST_F(ImportMessagesTest, ComponentEventsNameTheDesignator) {
  const tarsel::Handle component =
      Make<TPcbComponent>(ComponentObject, [](TPcbComponent& c) { c.Pattern.Assign("DIP14"); });
  // The designator is a text object of its own, and its handle is known only after the component
  // has been read back from the host.
  TPcbComponent read(component);
  read.Synchronise(SyncRead);
  ASSERT_NE(read.NameText, nullptr);
  TPcbText designator(read.NameText);
  designator.Synchronise(SyncRead);
  // Changes the child text alone; the component is not written again, so the event has to follow
  // NameText to find U7.
  designator.Text.Assign("U7");
  designator.Synchronise(SyncWrite);

  EXPECT_EQ(EventsOf(7, component), (Entries{{"Component Added: U7", 2}}));
  // Kind 8 does not pick up the designator, so nothing follows the colon.
  EXPECT_EQ(EventsOf(8, component), (Entries{{"Component Replicated To Library: ", 2}}));
}

TEST_F(ImportMessagesTest, PadEventHoldsAtMostTwentyCharactersOfTheName) {
  const tarsel::Handle pad = Make<TPcbPad>(PadObject, [](TPcbPad& p) {
    p.SetName("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    p.TopXSize = p.TopYSize = 50 * Mil;
  });
  const auto entries = EventsOf(6, pad);
  // Of the 26 letters the first 20, A to T, remain. The words before them take 21 characters,
  // which gives the 41 checked below.
  EXPECT_EQ(entries, (Entries{{"Component Pad Added: ABCDEFGHIJKLMNOPQRST", 3}}));
  EXPECT_EQ(entries[0].Text.size(), 41u);
}

// Pads are read back one after another: each event names its own pad, a
// shorter name after a longer one included, and a handle the host does not
// answer for (a track, a destroyed pad) gives an empty name, never the
// pad read before it.
TEST_F(ImportMessagesTest, EachPadEventNamesItsOwnPad) {
  auto pad = [&](const char* name) { return Make<TPcbPad>(PadObject, [&](TPcbPad& p) { p.SetName(name); }); };
  const tarsel::Handle longer = pad("VCC_IN"), shorter = pad("7"), gone = pad("GONE");
  // Destroyed before any event is asked for, while the stale handle is kept for the last check.
  PcbApi.PcbApi_DestroyObject(gone);
  EXPECT_EQ(EventsOf(6, longer), (Entries{{"Component Pad Added: VCC_IN", 3}}));
  EXPECT_EQ(EventsOf(6, shorter), (Entries{{"Component Pad Added: 7", 3}}));
  // Comes right after a successful read, so a name left over from pad 7 would show here.
  EXPECT_EQ(EventsOf(6, Track(0, 0, Mil, Mil)), (Entries{{"Component Pad Added: ", 3}}));
  // Reading the first pad again shows that an unanswered handle does not spoil later reads.
  EXPECT_EQ(EventsOf(6, longer), (Entries{{"Component Pad Added: VCC_IN", 3}}));
  EXPECT_EQ(EventsOf(6, gone), (Entries{{"Component Pad Added: ", 3}}));
}

TEST_F(ImportMessagesTest, PolygonEventGivesItsBoundingRectangle) {
  const tarsel::Handle polygon = Make<TPcbPolygon>(PolygonObject, [](TPcbPolygon& p) {
    // The corners pair up as (-10, 5), (30, 5), (30, 45.5) and (-10, 45.5) mils, with 455 * 10000
    // / 10 giving 455000 units for 45.5.
    const int32_t xs[] = {-10 * Mil, 30 * Mil, 30 * Mil, -10 * Mil};
    const int32_t ys[] = {5 * Mil, 5 * Mil, 455 * Mil / 10, 455 * Mil / 10};
    p.SegmentCount = 4;
    for (int i = 0; i < 4; ++i) p.Segments[i] = {0, xs[i], ys[i], {}};
    p.Layer = TopLayer;
  });
  // The lowest X and Y come first and the highest after them, with three spaces between the two
  // corners.
  EXPECT_EQ(EventsOf(14, polygon), (Entries{{"Polygon Added: Bouding Rect: -10mil, 5mil   30mil, 45.5mil", 3}}));
}

TEST_F(ImportMessagesTest, UnknownEventKindsAddNothing) {
  const tarsel::Handle track = Track(0, 0, Mil, Mil);
  // 15 is the first number after the polygon event, and 255 is the largest a uint8_t can hold.
  for (uint8_t kind : {15, 16, 100, 255}) EXPECT_TRUE(EventsOf(kind, track).empty()) << int(kind);
  EXPECT_EQ(report.ImportEvents.Count(), 0u);
}

TEST_F(ImportMessagesTest, RecordWarningsAndTheirLevels) {
  struct Case {
    uint8_t kind;
    const char* text;
  } cases[] = {{2, "WARNING: Anticopper Polygon has been ignored."},
               {3, "WARNING: The Do Not Fill Beyond Edge option is not translated."},
               {4, "WARNING: Extra Internal Planes are ignored."},
               {5, "WARNING: Polygon Of Type Component Inner is not translated."},
               {6, "WARNING: Polygon Are not allow as part of the footprint."}};
  TOrcadPCB design;
  const auto body = fixture::MaxFileBuilder::ObstacleBody({});
  // The record belongs to design, so design has to stay alive while the loop uses the pointer.
  const TOrcadRecord* record = design.AddRecord(body.data(), static_cast<int32_t>(body.size()), 13);
  int count = 0;
  for (const auto& c : cases) {
    // Called with layer 0 and no object, each of these kinds gives its headline alone, at level 1.
    EXPECT_EQ(WarningsOf(c.kind, record), (Entries{{c.text, 1}})) << int(c.kind);
    EXPECT_EQ(report.ImportWarningCount, ++count);
  }
}

TEST_F(ImportMessagesTest, PadSizeWarningNamesTheLayerAndThePad) {
  report.Names = {"P1", "OTHER"};
  TOrcadPCB design;
  // The name field is an index into report.Names: 0 picks "P1", and "OTHER" is there to show a
  // wrong index.
  const auto body = fixture::MaxFileBuilder::ThruCodeBody({.name = 0});
  const TOrcadRecord* record = design.AddRecord(body.data(), static_cast<int32_t>(body.size()), 7);
  EXPECT_EQ(WarningsOf(0, record, 37),
            (Entries{{"WARNING: Pad size on layer Top Solder Mask on pad P1is different.", 1},
                     {"          The pad stack information can not be translated for that layer.", 2}}));
  // Two entries but one warning: the counter goes up for each call, not for each line.
  EXPECT_EQ(report.ImportWarningCount, 1);
}

TEST_F(ImportMessagesTest, RuleAndComponentWarningsReadTheirWrapper) {
  // The wrapper has no host object behind it; the warning reads the field set here directly.
  TPcbRuleEx rule;
  rule.RuleKind = MaxMinWidthRule;
  EXPECT_EQ(WarningsOf(1, nullptr, 0, &rule),
            (Entries{{"WARNING: A complex shape for a Max Min Width Rule has been changed to a "
                      "Bounding Rectangle",
                      1}}));
  TPcbComponent component;
  component.Pattern.Assign("DIP14");
  EXPECT_EQ(WarningsOf(7, nullptr, 0, &component),
            (Entries{{"WARNING: Signal Tracks not imported as part of the footprint.", 1},
                     {"         Component DIP14 has a signal track defined.", 2}}));
  EXPECT_EQ(report.ImportWarningCount, 2);
}

// The footprint copper and anti-copper warnings say where the shape went:
// the host layer it was made on and the part it goes with (by designator,
// else by pattern), or that its layer is not imported.
TEST_F(ImportMessagesTest, KeptShapesTellWhereTheyWent) {
  // No designator is set, so every line below names the part by its pattern.
  TPcbComponent part;
  part.Pattern.Assign("POWERSO20");
  // Layer 1 is a host layer, so the detail line says where the polygon was made.
  EXPECT_EQ(WarningsOf(6, nullptr, 1, &part),
            (Entries{{"WARNING: Polygon Are not allow as part of the footprint.", 1},
                     {"          Made as a polygon on Top Layer, placed on the board with footprint POWERSO20.", 2}}));
  // The same kind with layer 0 changes only the detail line, to say that nothing was made.
  EXPECT_EQ(WarningsOf(6, nullptr, 0, &part),
            (Entries{{"WARNING: Polygon Are not allow as part of the footprint.", 1},
                     {"          Its layer is not imported: the polygon of footprint POWERSO20 is not made.", 2}}));
  // With a layer, kind 7 gains a third line after the two it gives without one.
  EXPECT_EQ(WarningsOf(7, nullptr, 32, &part),
            (Entries{{"WARNING: Signal Tracks not imported as part of the footprint.", 1},
                     {"         Component POWERSO20 has a signal track defined.", 2},
                     {"          Made as tracks on Bottom Layer of footprint POWERSO20.", 2}}));
  // Needs neither record nor part; a layer is enough to add the detail line that kind 2 lacks in
  // the test of record warnings.
  EXPECT_EQ(WarningsOf(2, nullptr, 32),
            (Entries{{"WARNING: Anticopper Polygon has been ignored.", 1},
                     {"          Kept as a keep-out polygon on Bottom Layer: no pour fills it.", 2}}));
  EXPECT_EQ(report.ImportWarningCount, 4);
}

TEST_F(ImportMessagesTest, WarningsWithoutTheirObjectStillReport) {
  // A missing wrapper or record never stops the report.
  EXPECT_EQ(WarningsOf(1, nullptr), (Entries{{"WARNING: A complex shape for a Unknown Rule Kind has been changed to a "
                                              "Bounding Rectangle",
                                              1}}));
  // The two spaces are where the pattern would stand.
  EXPECT_EQ(WarningsOf(7, nullptr)[1].Text, "         Component  has a signal track defined.");
  // Without a record there is no pad name, but the layer is still given.
  EXPECT_EQ(WarningsOf(0, nullptr, 1)[0].Text, "WARNING: Pad size on layer Top Layer on pad is different.");
  EXPECT_EQ(report.ImportWarningCount, 3);
}

TEST_F(ImportMessagesTest, UnknownWarningKindsOnlyCount) {
  // These numbers add no text through this call, yet each one is counted: four calls, four
  // warnings.
  for (uint8_t kind : {8, 9, 200, 255}) EXPECT_TRUE(WarningsOf(kind, nullptr).empty()) << int(kind);
  EXPECT_EQ(report.ImportWarningCount, 4);
}

TEST_F(ImportMessagesTest, MissingRecordWarnings) {
  // One row for each missing-record warning: the arguments of the call and the two lines it must
  // give. component is filled in only where the detail line names a second object.
  struct Case {
    TImportWarningKind kind;
    int32_t number;
    const char* owner;
    const char* component;
    const char* headline;
    const char* detail;
  } cases[] = {
      {iwMissingFootprint, 6, "U2", "", "WARNING: Footprint 6 of component U2 does not exist.",
       "          The component is imported without its pads."},
      {iwMissingBaseFootprint, 8, "ALIAS", "U3", "WARNING: Base footprint 8 of footprint ALIAS does not exist.",
       "          The footprint's own name is used as the pattern of component U3."},
      {iwMissingPackage, 4, "U1", "", "WARNING: Package 4 of component U1 does not exist.",
       "          Its pads are imported with pin type 0."},
      {iwMissingPadStack, -3, "", "", "WARNING: Pad stack -3 of pad  does not exist.",
       "          The pad is not imported."},
      {iwMissingViaPadStack, 255, "N1", "", "WARNING: Via pad stack 255 of net N1 does not exist.",
       "          The via is not imported."},
  };
  int count = 0;
  for (const auto& c : cases) {
    // Names the failing row by its kind, as all rows share the same checks.
    SCOPED_TRACE(int(c.kind));
    const size_t before = report.ImportWarnings.Count();
    report.AddMissingRecord(c.kind, c.number, c.owner, c.component);
    const Entries all = report.ImportWarnings.Entries();
    EXPECT_EQ(Entries(all.begin() + static_cast<long>(before), all.end()), (Entries{{c.headline, 1}, {c.detail, 2}}));
    // Both lines carry the kind of the warning, so the detail can be traced to its headline.
    EXPECT_EQ(report.ImportWarnings.KindOf(before), c.kind);
    EXPECT_EQ(report.ImportWarnings.KindOf(before + 1), c.kind);
    EXPECT_EQ(report.ImportWarningCount, ++count);
  }
  // A kind that names no missing record only counts.
  report.AddMissingRecord(iwAnticopper, 1, "X");
  // Five rows of two lines each make 10 entries; the extra call adds no line but brings the count
  // to 5 + 1 = 6.
  EXPECT_EQ(report.ImportWarnings.Count(), 10u);
  EXPECT_EQ(report.ImportWarningCount, 6);
}

TEST_F(ImportMessagesTest, DetailLevelsSetBothListsOfEachCheckedCategory) {
  // The flags stand for errors, warnings and events in that order; a checked category sets its
  // load and import level together.
  report.SetDetailLevels(4, true, false, true);
  EXPECT_EQ(report.LoadErrorLevel, 4);
  EXPECT_EQ(report.ImportErrorLevel, 4);
  EXPECT_EQ(report.LoadWarningLevel, 2);  // unchecked: the initial levels
  EXPECT_EQ(report.ImportWarningLevel, 2);
  EXPECT_EQ(report.LoadEventLevel, 4);
  EXPECT_EQ(report.ImportEventLevel, 4);
  // Only warnings are checked now, so the errors keep the 4 of the first call, and 0 is accepted
  // as a level.
  report.SetDetailLevels(0, false, true, false);
  EXPECT_EQ(report.LoadWarningLevel, 0);
  EXPECT_EQ(report.ImportWarningLevel, 0);
  EXPECT_EQ(report.LoadErrorLevel, 4);
}

TEST_F(ImportMessagesTest, CancelIsOneImportError) {
  report.AddImportError(ixUserCancel);
  // An error kind without a text is counted but not listed, hence one entry and a count of 2.
  report.AddImportError(static_cast<TImportErrorKind>(3));
  EXPECT_EQ(report.ImportErrors.Entries(), (Entries{{"ERROR: User Canceled Abort.", 1}}));
  EXPECT_EQ(report.ImportErrorCount, 2);
}

}  // namespace
