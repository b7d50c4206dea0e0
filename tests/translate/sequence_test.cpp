// The translation sequence of a board import: zoom, notifications, progress,
// the translate dialog driven by the batch presenter, the options it gives,
// the board set-up, the passes in their order, and the cancel path.
#include <gmock/gmock.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientapi/client.h"
#include "fake_client.h"
#include "orcad/orcad_loader.h"
#include "pcbmodel/board.h"
#include "pcbmodel/host_progress.h"
#include "pcbmodel/objects.h"
#include "pcbmodel/pcbapi_binding.h"
#include "platform/batch_presenter.h"
#include "tarsel/interfaces.h"
#include "translator_fixture.h"

namespace {

using ::testing::ElementsAre;

// A client holding the one editor document of the test open under the
// design's path, and running "PCB:*" processes in the editor.
class EditorClient final : public tarsel::IClient, public tarsel::IProcessLauncher {
 public:
  // Both bases are polymorphic, so their subobjects have different addresses. The cast to
  // IProcessLauncher must come before the pointer goes into the untyped slot, or the caller would
  // call through the wrong base. Any other interface id gives a null object and ResultNoInterface.
  int32_t QueryInterface(const tarsel::Guid& iid, void** object) override {
    if (iid == tarsel::IID_IProcessLauncher) {
      *object = static_cast<tarsel::IProcessLauncher*>(this);
      return tarsel::ResultOk;
    }
    *object = nullptr;
    return tarsel::ResultNoInterface;
  }
  // The count is fixed because the client is a member of the test fixture: a Release must not
  // delete it, and its lifetime ends with the fixture.
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  tarsel::Handle GetMainWindowHandle() override { return nullptr; }
  tarsel::Handle GetParentWindowHandle() override { return nullptr; }
  tarsel::Bool8 IsServerAvailable(const char*) override { return 1; }
  tarsel::IServerDocument* CreateNewDocument(const char*, const char*, const char*) override { return nullptr; }
  // Compares by address, so a null or foreign document changes neither the editor's current
  // document nor the counter.
  void MakeDocumentCurrent(tarsel::IServerDocument* d) override {
    if (d == &document_) {
      korvex::SetCurrentDocument(editorDocument);
      ++madeCurrent;
    }
  }
  // Needs an editor document and an exact match with path. The null check on p comes before the
  // comparison because comparing a std::string with a null pointer is undefined.
  tarsel::IServerDocument* FindOpenDocument(const char* p) override {
    return editorDocument != nullptr && p != nullptr && path == p ? &document_ : nullptr;
  }
  void GetDocumentKindFromPath(const char*, char* kind) override { kind[0] = 0; }
  tarsel::IServerDocument* OpenDocument(const char*, const char*) override { return nullptr; }
  tarsel::IServerView* GetCurrentView() override { return nullptr; }

  // Runs the process on a local copy of the parameters, then writes that string back into the
  // caller's buffer whether or not the process succeeded. A null parameters pointer runs the
  // process with an empty string and skips the write-back.
  int32_t LaunchProcess(const char* process, char* parameters, int32_t size, tarsel::IServerModule*) override {
    std::string text = parameters ? parameters : "";
    const bool ok = korvex::RunProcess(process, text);
    if (parameters && size > 0) {
      // Leaves one byte for the terminator: with size 4, "Redraw" comes back as "Red" plus the
      // zero. Size 1 copies nothing and writes just the zero; size 0 is kept out by the check
      // above, where size - 1 would wrap around.
      const size_t n = std::min(text.size(), static_cast<size_t>(size) - 1);
      std::memcpy(parameters, text.data(), n);
      parameters[n] = 0;
    }
    return ok ? 1 : 0;
  }

  std::string path;
  // Null stands for no open document: FindOpenDocument then finds nothing, whatever the path.
  korvex::Document* editorDocument = nullptr;
  int madeCurrent = 0;

 private:
  // Reads the path through the client at each call, so a path assigned after construction is seen.
  // The pointer from GetFileName holds only until the client's path is next changed.
  class Doc final : public tarsel::IServerDocument {
   public:
    explicit Doc(EditorClient& c) : client_(c) {}
    int32_t QueryInterface(const tarsel::Guid&, void** object) override {
      *object = nullptr;
      return tarsel::ResultNoInterface;
    }
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    tarsel::Handle GetDocumentHandle() override { return this; }
    const char* GetFileName() override { return client_.path.c_str(); }
    const char* GetKind() override { return "PCB"; }
    const char* GetServerName() override { return "PCB"; }
    tarsel::IServerModule* GetServerModule() override { return nullptr; }

   private:
    EditorClient& client_;
  };
  // Takes a reference to a client still under construction, which is fine as the constructor just
  // stores it. The address of this member is what FindOpenDocument hands out and
  // MakeDocumentCurrent recognises.
  Doc document_{*this};
};

// The progress bar as the translator drives it.
struct ProgressCalls {
  int inits = 0, updates = 0, finishes = 0;
  std::string caption;
  // Starts at -1 so that an initialisation with a total of 0 can be told from none at all.
  int32_t total = -1;
};
// The recorders are plain functions with no context argument, so their counts live in a global. It
// outlives each test, and SetUp has to clear it.
ProgressCalls progress;
// The editor's own entries, saved by Prepare before it installs the recorders. The recorders call
// through these pointers, so they must be set before a recorder can run.
decltype(PcbApi.PcbApi_Percent_Init) editorInit;
decltype(PcbApi.PcbApi_Percent_Update) editorUpdate;
decltype(PcbApi.PcbApi_Percent_Finish) editorFinish;

void TARSEL_STDCALL RecordInit(const tarsel::ShortString* caption, int32_t total) {
  ++progress.inits;
  progress.caption = caption ? caption->Str() : "";
  progress.total = total;
  editorInit(caption, total);
}
void TARSEL_STDCALL RecordUpdate() {
  ++progress.updates;
  editorUpdate();
}
void TARSEL_STDCALL RecordFinish() {
  ++progress.finishes;
  editorFinish();
}

// A test builds a design, calls Prepare, queues the dialog's actions on the presenter, and then
// calls Translate. The queueing has to come first because the dialog is answered inside Translate.
// Results are read back from the editor document, the client, the progress counters and the
// report.
class SequenceTest : public TranslatorTest {
 protected:
  // The base set-up runs first because it provides the directory used below. The configuration
  // folder is a fresh one inside it, so mappings stored by the user running the tests do not reach
  // the dialog.
  void SetUp() override {
    TranslatorTest::SetUp();
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Copied at once, since setenv below may invalidate the pointer from getenv. The optional
    // keeps an unset variable apart from one set to an empty string, so TearDown can restore
    // either state.
    oldConfig_ = old ? std::optional<std::string>(old) : std::nullopt;
    const std::string config = dir->File("config");
    std::filesystem::create_directories(config);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    presenter.SetMessageStream(nullptr);
    platform::SetPresenter(&presenter);
    // The replacement is put in place before the client API is bound, and TearDown keeps the same
    // order when it clears it and binds again.
    fixture::FakeClient::Replacement() = &client;
    BindClientApi();
    progress = {};
  }
  // The translator goes first, as it was made from a raw pointer to the design. The presenter and
  // client are members of this fixture, so the global pointers to them must be cleared before the
  // fixture is destroyed. The base tear-down comes last, mirroring SetUp.
  void TearDown() override {
    translator.reset();
    BindPcbApi();
    platform::SetPresenter(nullptr);
    fixture::FakeClient::Replacement() = nullptr;
    BindClientApi();
    if (oldConfig_)
      setenv("XDG_CONFIG_HOME", oldConfig_->c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    TranslatorTest::TearDown();
  }

  // Two routing layers the stored defaults know, a plane, a net, a free text.
  fixture::MaxFileBuilder Design() {
    fixture::MaxFileBuilder b;
    // With 1/1000 inch a design unit is one mil, and a mil is 10000 host units: originX 100 is
    // expected as 1000000 on the board. The six grid values all differ, so a grid that lands in
    // the wrong slot shows up.
    b.Header().Db({.inchFactor = 1.0 / 1000,
                   .grids = {1, 2, 3, 4, 5, 6},
                   .originX = 100,
                   .originY = -200,
                   .xMin = 0,
                   .yMin = -5,
                   .xMax = 12000,
                   .yMax = 6000,
                   .unitCode = 1,
                   .legendX = 30,
                   .legendY = 40});
    b.NamedLayer("TOP", 1).NamedLayer("BOTTOM", 1);
    b.Name("GND").Net();
    b.Text({.text = "HELLO", .height = 50, .x = 10, .y = 20, .layer = 0});
    return b;
  }
  // Loads the design, points the client at the test's document and installs the progress
  // recorders. A test that wants another client state must change it after this call, which
  // overwrites path and editorDocument.
  void Prepare(fixture::MaxFileBuilder& b) {
    LoadDesign(b);
    // A translator as the import makes it: nothing of the design taken over
    // beforehand, so Translate reads all it needs itself.
    translator = std::make_unique<TOrcadTranslator>(design.get(), path, Board());
    translator->AttachReport(report);
    client.path = path;
    client.editorDocument = document;
    // Record the progress calls, passing them on to the editor.
    editorInit = PcbApi.PcbApi_Percent_Init;
    editorUpdate = PcbApi.PcbApi_Percent_Update;
    editorFinish = PcbApi.PcbApi_Percent_Finish;
    // The saved pointers must be the editor's own at this point. Calling Prepare twice without
    // BindPcbApi in between would save RecordInit as editorInit, and the recorder would then call
    // itself without end.
    PcbApi.PcbApi_Percent_Init = RecordInit;
    PcbApi.PcbApi_Percent_Update = RecordUpdate;
    PcbApi.PcbApi_Percent_Finish = RecordFinish;
  }
  // Reduces the document's event log to pairs of code and board, in log order, for comparison with
  // kNotifications.
  std::vector<std::pair<int, int>> Events() const {
    std::vector<std::pair<int, int>> out;
    for (const auto& e : korvex::EventLogOf(document)) out.emplace_back(e.code, e.board);
    return out;
  }
  // Joins name and parameters with one space, which is the form the expected strings in the tests
  // have.
  std::vector<std::string> Processes() const {
    std::vector<std::string> out;
    for (const auto& p : korvex::ProcessLogOf(document)) out.push_back(p.name + " " + p.parameters);
    return out;
  }
  // Makes a new board object for each call and reads it from the host, so the checks see what the
  // editor holds and two results can serve as before and after snapshots.
  std::unique_ptr<TPcbBoard> ReadBoard() {
    auto board = std::make_unique<TPcbBoard>(Board());
    board->Synchronise(SyncRead);
    return board;
  }
  std::vector<std::string> BoardTexts() {
    std::vector<std::string> out;
    for (auto h : Objects(TextObject)) out.push_back(GetObjectText(h));
    return out;
  }
  // Position of the first import event with this text; -1 when none.
  int EventIndex(const std::string& text) const {
    const auto events = ImportEvents();
    for (size_t i = 0; i < events.size(); ++i)
      if (events[i] == text) return static_cast<int>(i);
    return -1;
  }

  EditorClient client;
  platform::BatchPresenter presenter;
  std::unique_ptr<TOrcadTranslator> translator;  // made as the import makes it

 private:
  std::optional<std::string> oldConfig_;
};

// Code and board pairs as Events returns them. The comparison is exact, so a missing, extra or
// reordered notification fails. The same list is expected for an accepted dialog, a cancelled one
// and a run with no open document.
const std::vector<std::pair<int, int>> kNotifications = {{14, 0}, {12, 1}, {7, 0}, {8, 0}, {10, 0}, {11, 1}};

TEST_F(SequenceTest, AcceptedDialogRunsEveryStepInOrder) {
  auto b = Design();
  Prepare(b);
  presenter.For("OrCAD Layout Importer").Click("ButtonOK");

  EXPECT_TRUE(translator->Translate());

  EXPECT_EQ(Events(), kNotifications);
  // At one unit per mil the extent of the Db record appears unchanged: 0, -5, 12000 and 6000.
  // ElementsAre also requires that no other process ran.
  EXPECT_THAT(Processes(), ElementsAre("PCB:Zoom Location1.X=0|Location1.Y=-5|Location2.X=12000|"
                                       "Location2.Y=6000|Action=Area",
                                       "PCB:Zoom Action=Redraw"));
  EXPECT_EQ(client.madeCurrent, 1);
  EXPECT_EQ(korvex::ViewOf(document).redraws, 1);

  EXPECT_EQ(progress.inits, 1);
  EXPECT_EQ(progress.caption, "Translating " + path + " (OrCAD-PCB)");
  EXPECT_EQ(progress.total, 2 + 1 + 1);  // layers, nets, texts; no other records
  EXPECT_EQ(progress.updates, 2 + 1);    // one per layer and per text record
  EXPECT_EQ(progress.finishes, 1);
  EXPECT_FALSE(korvex::CurrentProgress().active);

  // The dialog was shown once, with the file name without its folder.
  EXPECT_EQ(presenter.PendingActions(), 0u);
  EXPECT_EQ(translator->HostLayerOf(0), TopLayer);
  EXPECT_EQ(translator->HostLayerOf(1), BottomLayer);
}

// The zoom converts the extent with the design's own inch factor, read by
// Translate itself before it zooms (1/60000 inch: 60 units a mil).
TEST_F(SequenceTest, ZoomCoversTheBoardExtentInMils) {
  fixture::MaxFileBuilder b;
  // Dividing by 60 gives the expected mils: -600 becomes -10, 120 becomes 2, 60000 becomes 1000
  // and 30000 becomes 500.
  b.Header().Db({.inchFactor = 1.0 / 60000, .xMin = -600, .yMin = 120, .xMax = 60000, .yMax = 30000});
  b.NamedLayer("TOP", 1);
  Prepare(b);
  // Cancelling is enough here, since both zoom processes run whichever button is clicked.
  presenter.For("OrCAD Layout Importer").Click("ButtonCancel");
  EXPECT_FALSE(translator->Translate());
  EXPECT_THAT(Processes(), ElementsAre("PCB:Zoom Location1.X=-10|Location1.Y=2|Location2.X=1000|"
                                       "Location2.Y=500|Action=Area",
                                       "PCB:Zoom Action=Redraw"));
  const korvex::ViewState view = korvex::ViewOf(document);
  EXPECT_TRUE(view.zoomed);
  // The view is measured in host units: from -10 to 1000 is 1010 mils, and from 2 to 500 is 498
  // mils, each times 10000.
  EXPECT_EQ(view.x2 - view.x1, 1010 * 10000);
  EXPECT_EQ(view.y2 - view.y1, 498 * 10000);
}

// Uses the position of each pass's section heading in the import events as evidence of when the
// pass ran.
TEST_F(SequenceTest, PassesRunInTheirBindingOrder) {
  auto b = Design();
  Prepare(b);
  presenter.For("OrCAD Layout Importer").Click("ButtonOK");
  ASSERT_TRUE(translator->Translate());

  const int layers = EventIndex("Import Events: Layer Information.");
  const int nets = EventIndex("Import Events: Net Infomation.");
  const int components = EventIndex("Import Events: Component Infomation.");
  const int obstacles = EventIndex("Import Events: Detail Track Information.");
  const int connections = EventIndex("Import Events: Signal Track Information.");
  const int texts = EventIndex("Import Events: Static Text Infomation.");
  // The layer and text headings must exist: EventIndex gives -1 for a missing one, and the
  // indexing by layers + 2 below would then read the wrong entry.
  ASSERT_GE(layers, 0);
  ASSERT_GE(texts, 0);
  // Sections a pass does not open are left out of the order.
  std::vector<int> order;
  for (int i : {layers, nets, components, obstacles, connections, texts})
    if (i >= 0) order.push_back(i);
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
  EXPECT_EQ(ImportEvents()[static_cast<size_t>(layers) + 2], "    Orcad Layer TOP mapped to Tarsel Layer Top Layer");
  EXPECT_GT(EventIndex("Text Added: HELLO"), texts);
}

TEST_F(SequenceTest, BoardIsSetUpAndPlaced) {
  auto b = Design();
  Prepare(b);
  presenter.For("OrCAD Layout Importer").Click("ButtonOK");
  ASSERT_TRUE(translator->Translate());

  auto board = ReadBoard();
  EXPECT_EQ(board->MeasurementUnit, 1);
  EXPECT_EQ(board->GridUnit1, 1);
  EXPECT_EQ(board->GridUnit2, 1);
  EXPECT_EQ(board->GridUnit3, 1);
  EXPECT_DOUBLE_EQ(board->GridValue1, 5 * 10000.0);  // GridSetting5, in host units
  // The grids do not map one to one: slots 1 and 2 take the fifth and third settings, slots 5 and
  // 6 the first and second.
  EXPECT_DOUBLE_EQ(board->GridValue2, 3 * 10000.0);
  EXPECT_DOUBLE_EQ(board->GridValue5, 1 * 10000.0);
  EXPECT_DOUBLE_EQ(board->GridValue6, 2 * 10000.0);
  EXPECT_EQ(board->OriginX, 1000000);
  EXPECT_EQ(board->OriginY, -2000000);
  EXPECT_THAT(BoardTexts(), ::testing::UnorderedElementsAre(".Legend", "HELLO"));
  // The order of the texts on the board is not relied on, so the legend is picked out by its
  // string. The UnorderedElementsAre check above ensures that there is exactly one to find.
  for (auto h : Objects(TextObject)) {
    TPcbText t(h);
    t.Synchronise(SyncRead);
    if (t.Text.Str() != ".Legend") continue;
    EXPECT_EQ(t.X, 300000);
    EXPECT_EQ(t.Y, 400000);
    EXPECT_EQ(t.Layer, DrillDrawing);
  }
  // The legend is placed without a "Text Added" event, unlike the design's own text HELLO.
  EXPECT_EQ(EventIndex("Text Added: .Legend"), -1);
}

TEST_F(SequenceTest, MetricDesignSetsMetricUnits) {
  fixture::MaxFileBuilder b;
  // Unit code 5 is expected to give measurement unit 0, where code 1 in Design gives 1.
  b.Header().Db({.inchFactor = 1.0 / 1000, .unitCode = 5});
  b.NamedLayer("TOP", 1);
  Prepare(b);
  presenter.For("OrCAD Layout Importer").Click("ButtonOK");
  ASSERT_TRUE(translator->Translate());
  auto board = ReadBoard();
  EXPECT_EQ(board->MeasurementUnit, 0);
  EXPECT_EQ(board->GridUnit1, 0);
  // One layer, no nets and no texts, by the same sum as 2 + 1 + 1 for the fuller design.
  EXPECT_EQ(progress.total, 1);
}

TEST_F(SequenceTest, OptionsAndReportLevelsComeFromTheDialog) {
  auto b = Design();
  b.Color({.kind = 0, .value = 0x00123456});  // the background, with OrCAD colours
  Prepare(b);
  presenter.For("OrCAD Layout Importer")
      .Choose("ComboBoxDetailLevel", "Full")
      .SetChecked("CheckBoxViewWarnings", false)
      .SetChecked("CheckBoxViewEvents", true)
      .SetChecked("CheckBoxColorRules", true)
      .SetChecked("CheckBoxImportSolderPasteRules", false)
      .Click("ButtonOK");
  ASSERT_TRUE(translator->Translate());

  // The "Full" detail level gives 3 for errors, and for events because their box is checked.
  EXPECT_EQ(report.LoadErrorLevel, 3);
  EXPECT_EQ(report.ImportErrorLevel, 3);
  EXPECT_EQ(report.LoadWarningLevel, 2);  // unchecked: the initial level stays
  EXPECT_EQ(report.ImportWarningLevel, 2);
  EXPECT_EQ(report.LoadEventLevel, 3);
  EXPECT_EQ(report.ImportEventLevel, 3);
  auto board = ReadBoard();
  EXPECT_EQ(board->LayerColours[BackGroundLayer], 0x123456);
  EXPECT_EQ(board->MeasurementUnit, 1);
}

TEST_F(SequenceTest, EnterOnTheGridAcceptsWithoutTheMappingCheck) {
  auto b = Design();
  // The third layer after TOP and BOTTOM, so its index is 2 in the HostLayerOf check below, where
  // 0 means it has no host layer.
  b.NamedLayer("UNKNOWN", 1);  // no stored mapping: not imported
  Prepare(b);
  // 13 is the key code of Enter. It closes the dialog as accepted, without a click on ButtonOK.
  presenter.For("OrCAD Layout Importer").Press("StringGridAssociations", 13);
  ASSERT_TRUE(translator->Translate());
  EXPECT_GE(EventIndex("    Orcad Layer UNKNOWN is not imported"), 0);
  EXPECT_EQ(translator->HostLayerOf(2), 0);
  // The detail box reads "Normal" and no report box changed: levels 2.
  EXPECT_EQ(report.ImportErrorLevel, 2);
  // Level 0 does not keep events from being recorded: the line about UNKNOWN was found above with
  // this level in force.
  EXPECT_EQ(report.ImportEventLevel, 0);
}

TEST_F(SequenceTest, CancelMakesNothingButClosesTheRun) {
  auto b = Design();
  Prepare(b);
  // Taken after Prepare, so whatever loading the design creates is already part of the baseline.
  const size_t objectsBefore = korvex::LiveObjectCount();
  std::vector<size_t> countsBefore;
  for (uint8_t kind : {TextObject, NetObject, ComponentObject, TrackObject, RuleObject})
    countsBefore.push_back(Count(kind));
  // Kept as a separate object, as the board is read again after the run and compared field by
  // field.
  const auto boardBefore = ReadBoard();
  presenter.For("OrCAD Layout Importer").Click("ButtonCancel");

  EXPECT_FALSE(translator->Translate());

  EXPECT_EQ(korvex::LiveObjectCount(), objectsBefore);
  std::vector<size_t> countsAfter;
  for (uint8_t kind : {TextObject, NetObject, ComponentObject, TrackObject, RuleObject})
    countsAfter.push_back(Count(kind));
  EXPECT_EQ(countsAfter, countsBefore);
  const auto boardAfter = ReadBoard();
  EXPECT_EQ(boardAfter->OriginX, boardBefore->OriginX);
  EXPECT_EQ(boardAfter->GridValue1, boardBefore->GridValue1);
  EXPECT_EQ(boardAfter->LayerColours, boardBefore->LayerColours);
  EXPECT_EQ(Events(), kNotifications);
  ASSERT_EQ(Processes().size(), 2u);
  EXPECT_EQ(Processes()[1], "PCB:Zoom Action=Redraw");
  EXPECT_EQ(client.madeCurrent, 1);
  // The progress bar is opened and closed even on cancel, but no pass runs to advance it.
  EXPECT_EQ(progress.inits, 1);
  EXPECT_EQ(progress.updates, 0);
  EXPECT_EQ(progress.finishes, 1);

  EXPECT_EQ(report.ImportErrors.Entries(), (std::vector<TReportEntry>{{"ERROR: User Canceled Abort.", 1}}));
  EXPECT_EQ(report.ImportErrorCount, 1);
  EXPECT_TRUE(ImportEvents().empty());
  // The dialog's choices are not applied on cancel, so the levels remain as they were initially.
  EXPECT_EQ(report.LoadErrorLevel, 2);
  EXPECT_EQ(report.LoadWarningLevel, 2);
  EXPECT_EQ(report.LoadEventLevel, 0);
  EXPECT_EQ(report.ImportErrorLevel, 2);
  EXPECT_EQ(report.ImportWarningLevel, 2);
  EXPECT_EQ(report.ImportEventLevel, 0);
}

// A translation whose messages nobody reads makes the same board and the
// same notifications as one that reports, accepted or cancelled, and the
// report hears nothing of it.
TEST_F(SequenceTest, WithoutAReportTheBoardIsTheSame) {
  for (const char* button : {"ButtonOK", "ButtonCancel"}) {
    SCOPED_TRACE(button);
    std::string boards[2];
    std::vector<std::pair<int, int>> notifications[2];
    bool results[2] = {};
    // The first round reports and the second is silent; both start from an identical design, so
    // index 0 is the reference for index 1.
    for (int silent = 0; silent < 2; ++silent) {
      auto b = Design();
      b.NamedLayer("GND", 2).NamedLayer("PWR", 2);  // planes
      b.Name("U1").Component({.footprint = 9});     // no footprint 9: a missing record
      // The old translator is dropped before Prepare loads a new design. BindPcbApi puts the
      // editor's progress entries back, so that Prepare does not save its own recorders from the
      // previous round.
      translator.reset();
      BindPcbApi();
      Prepare(b);
      // Replaces the report that Prepare attached, so it must follow that call and precede
      // Translate.
      if (silent) translator->AttachReport(SilentImportMessages());
      // Snapshots are taken after loading, so only what Translate itself reports counts as heard.
      const std::vector<std::string> events = ImportEvents(), warnings = ImportWarnings();
      const int32_t warningCount = report.ImportWarningCount, errorCount = report.ImportErrorCount;
      presenter.For("OrCAD Layout Importer").Click(button);
      results[silent] = translator->Translate();
      boards[silent] = korvex::ToJson(document);
      notifications[silent] = Events();
      // Both messages and counters are compared because the two buttons leave different traces: a
      // cancelled run adds no import event but raises the error count.
      const bool heard = ImportEvents() != events || ImportWarnings() != warnings ||
                         report.ImportWarningCount != warningCount || report.ImportErrorCount != errorCount;
      // Also requires the reporting round to be heard, which shows that the comparison can detect
      // a message at all.
      EXPECT_EQ(heard, !silent);
    }
    EXPECT_EQ(results[1], results[0]);
    EXPECT_EQ(boards[1], boards[0]);
    EXPECT_EQ(notifications[1], notifications[0]);
  }
}

TEST_F(SequenceTest, NoDocumentOpenStillRunsWithoutRedraw) {
  auto b = Design();
  Prepare(b);
  // Has to come after Prepare, which sets this pointer. The document itself still exists and takes
  // the board's objects; just the lookup through the client fails.
  client.editorDocument = nullptr;  // the client knows no document of that path
  presenter.For("OrCAD Layout Importer").Click("ButtonOK");
  EXPECT_TRUE(translator->Translate());
  EXPECT_EQ(client.madeCurrent, 0);
  EXPECT_EQ(korvex::ViewOf(document).redraws, 0);
  EXPECT_EQ(Events(), kNotifications);
}

TEST_F(SequenceTest, WithoutDbRecordNothingHappens) {
  fixture::MaxFileBuilder b;
  b.Header();
  Prepare(b);
  // Confirms the precondition: a header alone gives a loaded design with no Db record.
  ASSERT_EQ(design->GetDb(), nullptr);
  presenter.For("OrCAD Layout Importer").Click("ButtonOK");

  EXPECT_FALSE(translator->Translate());

  EXPECT_TRUE(Events().empty());
  EXPECT_TRUE(Processes().empty());
  EXPECT_EQ(progress.inits, 0);
  EXPECT_EQ(presenter.PendingActions(), 1u);  // no dialog was shown
  EXPECT_EQ(report.ImportErrorCount, 0);
}

TEST_F(SequenceTest, WithoutDesignNothingHappens) {
  auto b = Design();
  Prepare(b);
  // A second translator over a null design; the one made by Prepare is left unused.
  TOrcadTranslator empty(nullptr, path, Board());
  empty.AttachReport(report);
  EXPECT_FALSE(empty.Translate());
  EXPECT_TRUE(Events().empty());
  EXPECT_EQ(progress.inits, 0);
}

}  // namespace

namespace {

// Adds nothing to the fixture, but gives the test on real data a suite name of its own that a test
// filter can select.
class RealDesignSequenceTest : public SequenceTest {};

TEST_F(RealDesignSequenceTest, FourLayerBoardTranslatesWithItsPlanes) {
  // The design is not part of the test data, so without the variable or the file the test is
  // skipped instead of failing.
  const char* folder = std::getenv("IMPORTER_REALDATA");
  if (folder == nullptr) GTEST_SKIP() << "IMPORTER_REALDATA is not set";
  path = std::string(folder) + "/Vivekbs__Pulse_Oximeter_Hardware__BLE_SPO2.MAX";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no " << path;
  THostProgress bar;
  TOrcadLoader loader(report, bar);
  design.reset(loader.Load(path));
  ASSERT_NE(design, nullptr);
  ASSERT_LT(loader.LoadStatus, 392000);
  // The steps of Prepare are written out here because the design comes from a file and not from a
  // builder. The progress recorders are not installed, so the progress counters say nothing in
  // this test.
  MakeTranslator();
  translator = std::make_unique<TOrcadTranslator>(design.get(), path, Board());
  translator->AttachReport(report);
  client.path = path;
  client.editorDocument = document;
  // Enter on the grid: accepted as the stored defaults map the layers.
  presenter.For("OrCAD Layout Importer").Press("StringGridAssociations", 13);

  ASSERT_TRUE(translator->Translate());

  EXPECT_EQ(Events(), kNotifications);
  size_t bindings = 0;
  // rfind with position 0 is a prefix test. Mapped and not imported layers both log a line with
  // this prefix, so the count must equal the number of layers in the design.
  for (const auto& e : ImportEvents())
    if (e.rfind("    Orcad Layer ", 0) == 0) ++bindings;
  EXPECT_EQ(bindings, design->Layers.size());
  // GND and VDD are planes bound to internal planes 1 and 2 by default.
  auto board = ReadBoard();
  // The plane net names are read with a separate synchronise call, which must come before
  // GetPlaneNetName is checked.
  board->SynchronisePlanes(SyncRead);
  EXPECT_EQ(board->GetPlaneNetName(1), "GND");
  EXPECT_EQ(board->GetPlaneNetName(2), "VDD");
  EXPECT_NE(EventIndex("Import Events: Static Text Infomation."), -1);
  EXPECT_GT(Count(TextObject), 1u);  // the legend and the design's texts
}

}  // namespace
