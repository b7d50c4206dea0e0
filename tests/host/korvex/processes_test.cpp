// The "PCB:*" processes, library documents, the logs kept on a document and
// the progress bar.
#include <climits>

#include "korvex_fixture.h"

namespace korvex_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class ProcessesTest : public EditorTest {
 protected:
  Handle NewLibrary(const std::string& name = "C:\\Lib\\Parts.PcbLib") {
    doc_ = korvex::CreateDocument(korvex::DocumentKind::Library, name);
    korvex::SetCurrentDocument(doc_);
    return korvex::BoardHandleOf(doc_);
  }
  bool Run(const std::string& process, std::string params) { return korvex::RunProcess(process, params); }
  std::string PatternOf(Handle component) {
    ComponentData c;
    ExchangeComponent(kRead, component, c);
    return c.pattern.Str();
  }
};

TEST_F(ProcessesTest, ZoomAreaAndRedraw) {
  NewBoard();
  EXPECT_TRUE(Run("PCB:Zoom", "Location1.X=1000|Location1.Y=-200|Location2.X=100|Location2.Y=3000|Action=Area"));
  korvex::ViewState v = korvex::ViewOf(doc_);
  EXPECT_TRUE(v.zoomed);
  EXPECT_EQ(std::tie(v.x1, v.y1, v.x2, v.y2),
            std::make_tuple(int64_t{100} * kMil, int64_t{-200} * kMil, int64_t{1000} * kMil, int64_t{3000} * kMil));
  EXPECT_TRUE(Run("PCB:Zoom", "Action=Redraw"));
  EXPECT_TRUE(Run("pcb:zoom", " action = redraw "));
  EXPECT_EQ(korvex::ViewOf(doc_).redraws, 2);
  struct Case {
    const char* params;
  } bad[] = {{"Action=Area|Location1.X=1|Location1.Y=2|Location2.X=3"},  // a corner missing
             {"Action=Area|Location1.X=abc|Location1.Y=2|Location2.X=3|Location2.Y=4"},
             {"Action=Spin"},
             {""}};
  for (auto& c : bad) EXPECT_FALSE(Run("PCB:Zoom", c.params)) << c.params;
  EXPECT_FALSE(Run("PCB:Unknown", ""));
  // Every process run is logged with its parameters; unknown ones are not.
  auto log = korvex::ProcessLogOf(doc_);
  ASSERT_EQ(log.size(), 7u);
  EXPECT_EQ(log[0].name, "PCB:Zoom");
  EXPECT_EQ(log[0].parameters, "Location1.X=1000|Location1.Y=-200|Location2.X=100|Location2.Y=3000|Action=Area");
  EXPECT_TRUE(log[0].ok);
  EXPECT_FALSE(log[3].ok);
}

TEST_F(ProcessesTest, NoCurrentDocumentRunsNothing) {
  EXPECT_FALSE(Run("PCB:Zoom", "Action=Redraw"));
  EXPECT_EQ(PcbApi_GetCurrentBoardHandle(), nullptr);
}

TEST_F(ProcessesTest, NewLibraryHoldsOneEmptyCurrentComponent) {
  Handle lib = NewLibrary();
  auto comps = korvex::LibraryComponentsOf(doc_);
  ASSERT_EQ(comps.size(), 1u);
  EXPECT_EQ(korvex::CurrentComponentOf(doc_), comps[0]);
  EXPECT_EQ(PatternOf(comps[0]), "PCBComponent_1");
  EXPECT_THAT(Iterate(comps[0], 2), IsEmpty());
  uint8_t isLibrary = 0;
  PcbApi_QueryBoard(kRead, lib, nullptr, nullptr, &isLibrary, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                    nullptr);
  EXPECT_EQ(isLibrary, 1);
  EXPECT_EQ(korvex::KindOf(doc_), korvex::DocumentKind::Library);
}

TEST_F(ProcessesTest, LibraryImportSequence) {
  // What a library import does: build a free component, create the library
  // component, move the primitives over through the library's board handle,
  // place the reference, drop the default component, go to the first.
  Handle lib = NewLibrary();
  // This component is in no document until its primitives are moved, so the library keeps just its
  // default component so far.
  Handle temp = PcbApi_CreateObject(9);
  Handle pad = MakePad(temp, 100 * kMil, 200 * kMil, "1");
  Handle track = MakeTrack(temp, 33, 0, 0, 100 * kMil, 0);
  ASSERT_TRUE(Run("PCB:CreateComponent", "FootPrint=DIP14"));
  auto comps = korvex::LibraryComponentsOf(doc_);
  ASSERT_EQ(comps.size(), 2u);
  Handle dip = comps[1];
  EXPECT_EQ(korvex::CurrentComponentOf(doc_), dip);
  EXPECT_EQ(PatternOf(dip), "DIP14");
  for (uint8_t kind = 1; kind <= 6; ++kind) {
    // Each add takes o out of temp while the iterator over temp still stands on it, so the
    // iterator must be able to go on from an object that has left. It takes one kind at a time,
    // hence one iterator for each kind.
    Handle it = PcbApi_CreateIterator(temp, kind, 0, 0);
    for (Handle o = PcbApi_GetFirstObject(it); o; o = PcbApi_GetNextObject(it))
      ASSERT_EQ(PcbApi_AddObjectToContainer(lib, o), 0);
    PcbApi_DestroyIterator(it);
  }
  EXPECT_THAT(Iterate(dip, 2), ElementsAre(pad));
  EXPECT_THAT(Iterate(dip, 4), ElementsAre(track));
  EXPECT_THAT(Iterate(temp, 2), IsEmpty());
  EXPECT_THAT(Iterate(lib, 2), ElementsAre(pad));  // the library's board is its current component
  ASSERT_TRUE(Run("PCB:SetComponentReference", "Location.X=1000|Location.Y=2000"));
  ComponentData c;
  ExchangeComponent(kRead, dip, c);
  EXPECT_EQ(std::tie(c.x, c.y), std::make_tuple(1000 * kMil, 2000 * kMil));
  PadData p;
  ExchangePad(kRead, pad, p);
  EXPECT_EQ(std::tie(p.x, p.y), std::make_tuple(100 * kMil, 200 * kMil));  // primitives stay put

  ASSERT_TRUE(Run("PCB:DeleteComponentFromLibrary", "FootPrint=PCBComponent_1"));
  EXPECT_THAT(korvex::LibraryComponentsOf(doc_), ElementsAre(dip));
  EXPECT_FALSE(Run("PCB:DeleteComponentFromLibrary", "FootPrint=PCBComponent_1"));
  // SO8 becomes current on creation, so FirstComponent has to switch back to DIP14. The deletion
  // below then really removes the current component.
  ASSERT_TRUE(Run("PCB:CreateComponent", "FootPrint=SO8"));
  ASSERT_TRUE(Run("PCB:FirstComponent", ""));
  EXPECT_EQ(korvex::CurrentComponentOf(doc_), dip);
  // Deleting the current component makes the first remaining one current.
  ASSERT_TRUE(Run("PCB:DeleteComponentFromLibrary", "FootPrint=DIP14"));
  // A component's primitives are destroyed along with it, so the old pad handle is dead.
  EXPECT_EQ(PcbApi_GetObjectIdFromObjectHandle(pad), 0);
  ASSERT_EQ(korvex::LibraryComponentsOf(doc_).size(), 1u);
  EXPECT_EQ(PatternOf(korvex::CurrentComponentOf(doc_)), "SO8");
  // An empty library takes no primitives.
  ASSERT_TRUE(Run("PCB:DeleteComponentFromLibrary", "FootPrint=SO8"));
  EXPECT_EQ(korvex::CurrentComponentOf(doc_), nullptr);
  EXPECT_NE(PcbApi_AddObjectToContainer(lib, MakeVia(nullptr, 0, 0)), 0);
  EXPECT_FALSE(Run("PCB:FirstComponent", ""));
  EXPECT_FALSE(Run("PCB:SetComponentReference", "Location.X=0|Location.Y=0"));
  ASSERT_TRUE(Run("PCB:CreateComponent", ""));  // no name: the next free default name
  // The number 1 is free again because the first default component was deleted.
  EXPECT_EQ(PatternOf(korvex::CurrentComponentOf(doc_)), "PCBComponent_1");
}

TEST_F(ProcessesTest, LibraryProcessesRefuseABoard) {
  NewBoard();
  EXPECT_FALSE(Run("PCB:CreateComponent", "FootPrint=X"));
  EXPECT_FALSE(Run("PCB:FirstComponent", ""));
  EXPECT_FALSE(Run("PCB:DeleteComponentFromLibrary", "FootPrint=X"));
}

TEST_F(ProcessesTest, LibrarySpatialQueryCoversTheCurrentComponentOnly) {
  Handle lib = NewLibrary();
  Handle first = MakeVia(lib, 0, 0);
  Run("PCB:CreateComponent", "FootPrint=B");
  Handle second = MakeVia(lib, 0, 0);
  auto query = [&] {
    std::vector<Handle> out;
    // Both vias lie at the origin inside this box, so place cannot tell them apart and only the
    // current component decides. The mask has a bit for each kind, and 1u << 3 selects kind 3, the
    // vias.
    Handle it = PcbApi_CreateSpatialIterator(lib, -kMil, -kMil, kMil, kMil, Layers({74}), 1u << 3);
    uint8_t kind = 3;
    for (Handle o = PcbApi_GetFirstSpatialObject(it, &kind); o; o = PcbApi_GetNextSpatialObject(it, &kind))
      out.push_back(o);
    PcbApi_DestroySpatialIterator(it);
    return out;
  };
  EXPECT_THAT(query(), ElementsAre(second));
  Run("PCB:FirstComponent", "");
  EXPECT_THAT(query(), ElementsAre(first));
}

TEST_F(ProcessesTest, EventRouterMessagesAreLoggedOnTheirDocument) {
  Handle a = NewBoard("a");
  korvex::Document* docA = doc_;
  Handle b = NewBoard("b");  // current
  // With no board the message goes to the current document, here b, and is logged with board 0. A
  // known handle sends it to its own document with board 1, so code 12 reaches a although b is
  // current. A handle that is not recognised falls back to the current document with board 2.
  PcbApi_EventRouter_SendMessage(0, 0, 14, nullptr);
  PcbApi_EventRouter_SendMessage(0, 0, 12, a);
  PcbApi_EventRouter_SendMessage(1, 2, 7, b);
  PcbApi_EventRouter_SendMessage(0, 0, 8, reinterpret_cast<Handle>(0x77));
  auto logA = korvex::EventLogOf(docA);
  ASSERT_EQ(logA.size(), 1u);
  EXPECT_EQ(logA[0].code, 12);
  EXPECT_EQ(logA[0].board, 1);
  auto logB = korvex::EventLogOf(doc_);
  ASSERT_EQ(logB.size(), 3u);
  EXPECT_EQ(std::tie(logB[0].code, logB[0].board), std::make_tuple(int16_t{14}, 0));
  EXPECT_EQ(std::tie(logB[1].code, logB[1].board, logB[1].source, logB[1].target),
            std::make_tuple(int16_t{7}, 1, 1, 2));
  EXPECT_EQ(std::tie(logB[2].code, logB[2].board), std::make_tuple(int16_t{8}, 2));
}

TEST_F(ProcessesTest, ProgressNeverRunsPastItsEnds) {
  korvex::SetProgressEnabled(true);  // stderr is no terminal under ctest: nothing is drawn
  PcbApi_Percent_Update();           // before any start: ignored
  EXPECT_FALSE(korvex::CurrentProgress().active);
  ShortString caption("Translating x.MAX (OrCAD-PCB)");
  PcbApi_Percent_Init(&caption, 4);
  EXPECT_TRUE(korvex::CurrentProgress().active);
  EXPECT_EQ(korvex::CurrentProgress().caption, "Translating x.MAX (OrCAD-PCB)");
  // One step out of the four announced above makes 25 percent.
  PcbApi_Percent_Update();
  EXPECT_EQ(korvex::CurrentProgress().percent, 25);
  for (int i = 0; i < 100; ++i) PcbApi_Percent_Update();
  EXPECT_EQ(korvex::CurrentProgress().percent, 100);
  // Adding this twice to the position would overflow 32 bits. The position has to stay limited, at
  // most one past the total of 4.
  PcbApi_Percent_UpdateByNumber(INT32_MAX);
  PcbApi_Percent_UpdateByNumber(INT32_MAX);
  EXPECT_EQ(korvex::CurrentProgress().percent, 100);
  EXPECT_LE(korvex::CurrentProgress().position, 5);
  // The largest step back stops at 0 instead of giving a negative percentage.
  PcbApi_Percent_UpdateByNumber(INT32_MIN);
  EXPECT_EQ(korvex::CurrentProgress().percent, 0);
  PcbApi_Percent_Finish();
  EXPECT_FALSE(korvex::CurrentProgress().active);
  PcbApi_Percent_Init(nullptr, -5);  // a negative total counts as none
  // With no total there is nothing to divide by, so the first update shows 100 percent.
  PcbApi_Percent_Update();
  EXPECT_EQ(korvex::CurrentProgress().percent, 100);
  PcbApi_Percent_Finish();
  PcbApi_Percent_Finish();
  // The switch is not tied to the fixture object, so it is turned off again for whatever runs next
  // in the same process.
  korvex::SetProgressEnabled(false);
}

}  // namespace
}  // namespace korvex_test
