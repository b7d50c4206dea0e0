// Library import: library components built from footprints, their texts,
// their reference points, component lists and the export, against the
// client and editor stand-ins that the host program uses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "clientapi/client.h"
#include "entry/exports.h"
#include "host/client/tarsel_client.h"
#include "host/korvex/inspect.h"
#include "host/korvex/korvex.h"
#include "mapping/layer_mapping.h"
#include "mapping/user_translate.h"
#include "maxwriter/max_builder.h"
#include "orcad/orcad_loader.h"
#include "orcad/orcad_pcb.h"
#include "pcbmodel/board.h"
#include "pcbmodel/groups.h"
#include "pcbmodel/host_progress.h"
#include "pcbmodel/layers.h"
#include "pcbmodel/objects.h"
#include "pcbmodel/pcbapi_binding.h"
#include "platform/batch_presenter.h"
#include "platform/presenter.h"
#include "report/report_manager.h"
#include "report/report_sinks.h"
#include "translate/translator.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// The scripted answers of the presenter are filed under this caption, both the default OK click
// and the clicks of single tests.
constexpr const char TranslateDialogCaption[] = "OrCAD Layout Importer";

// A test builds a file with Design, parses it with Load and then calls MakeTranslator, in that
// order, since the translator is handed the loaded design and its path. After TranslateLibrary it
// checks three traces: the components in the editor document, the processes the client was asked
// to run, and the report.
class LibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::make_unique<fixture::TempDir>();
    // A fresh folder for each SetUp keeps a mapping saved by the user or by an earlier test from
    // changing the layers the dialog proposes.
    setenv("XDG_CONFIG_HOME", dir->Path().c_str(), 1);  // the stored layer mapping
    tarsel_client::Reset();
    BindClientApi();
    BindPcbApi();
    presenter.SetMessageStream(nullptr);
    // Without further scripting the dialog is accepted as proposed. Tests that cancel replace this
    // fallback.
    presenter.SetFallback(TranslateDialogCaption, platform::UserAction::MakeClick("ButtonOK"));
    platform::SetPresenter(&presenter);
  }
  // The translator goes first because it holds a plain pointer to the design. Tests that loop over
  // cases call TearDown and SetUp themselves between cases, so both must work repeatedly on the
  // same object.
  void TearDown() override {
    translator.reset();
    design.reset();
    platform::SetPresenter(nullptr);
    tarsel_client::Reset();
    korvex::CloseAllDocuments();
  }

  // Layers TOP (1), BOTTOM (2) and SSTOP (3) behind the connection layer, at
  // 1/1000 inch per unit (1 unit = 1 mil), then a thru code with a top pad.
  static fixture::MaxFileBuilder Design(fixture::DbFields db = {.inchFactor = 1.0 / 1000}) {
    fixture::MaxFileBuilder b;
    // Callers vary the scale and the origin through db; the layers stay the same so that layer
    // numbers mean the same in each test.
    b.Header().Db(db);
    b.NamedLayer("Conn", 0).NamedLayer("TOP").NamedLayer("BOTTOM").NamedLayer("SSTOP");
    b.ThruCode({.layers = {{1, {.left = 10, .below = 10, .right = 10, .above = 10, .shape = 1}}}});
    return b;
  }

  // Ends the file itself, so the builder must already hold all records. The name ends up in path,
  // which MakeTranslator also uses for the document.
  void Load(fixture::MaxFileBuilder& b, const std::string& name = "PARTS.LLB") {
    b.EndOfFile();
    path = b.WriteTo(dir->File(name));
    TUnreportedLoadLog log;
    THostProgress bar;
    TOrcadLoader loader(log, bar);
    design.reset(loader.Load(path));
    // A failed ASSERT leaves Load but not the calling test, which goes on with its next line.
    ASSERT_NE(design, nullptr);
    // A design object alone does not prove success: a status of 392000 or more counts as a failed
    // load here.
    ASSERT_LT(loader.LoadStatus, 392000);
  }

  // A new library (or board) document of the client, current, and a
  // translator on it with the report attached.
  void MakeTranslator(bool library = true) {
    tarsel::IClient* client = tarsel_client::TheClient();
    document = client->CreateNewDocument("PCB", library ? "PCBLib" : "PCB", path.c_str());
    ASSERT_NE(document->GetDocumentHandle(), nullptr);
    // The document is made current before the import, whose components are then looked for in this
    // document's editor.
    client->MakeDocumentCurrent(document);
    editor = tarsel_client::EditorDocumentOf(document);
    translator = std::make_unique<TOrcadTranslator>(design.get(), path, korvex::BoardHandleOf(editor));
    translator->AttachReport(report);
  }

  // The one library component an import of the design made.
  tarsel::Handle OnlyLibraryComponent() {
    // Uses EXPECT because it returns a value. With no component it answers null, so callers assert
    // on the handle before using it.
    auto components = korvex::LibraryComponentsOf(editor);
    EXPECT_EQ(components.size(), 1u);
    return components.empty() ? nullptr : components[0];
  }

  static std::unique_ptr<TPcbComponent> ReadComponent(tarsel::Handle h) {
    auto c = std::make_unique<TPcbComponent>(h);
    c->Synchronise(SyncRead);
    return c;
  }
  // Collects handles of one object kind in the host's order. Returning true keeps the walk going
  // to the end. The component's own designator and comment texts are not among the text members,
  // so tests count them separately.
  static std::vector<tarsel::Handle> Members(tarsel::Handle component, uint8_t kind) {
    std::vector<tarsel::Handle> found;
    ForEachHostObject(component, kind, [&](tarsel::Handle h) {
      found.push_back(h);
      return true;
    });
    return found;
  }
  static std::vector<std::string> MemberTexts(tarsel::Handle component) {
    std::vector<std::string> texts;
    for (tarsel::Handle h : Members(component, TextObject)) {
      TPcbText t(h);
      t.Synchronise(SyncRead);
      texts.push_back(t.Text.Str());
    }
    return texts;
  }
  // Reads through editor, so the result depends on which document that points to at the moment.
  std::vector<std::string> Patterns() const {
    std::vector<std::string> names;
    for (tarsel::Handle h : korvex::LibraryComponentsOf(editor)) names.push_back(ReadComponent(h)->Pattern.Str());
    return names;
  }
  static std::vector<std::string> ProcessNames() {
    std::vector<std::string> names;
    for (const auto& p : tarsel_client::ProcessLog()) names.push_back(p.Process);
    return names;
  }
  // A missing parameter fails the test and gives an empty string, so the message shows the full
  // parameter text.
  static std::string ParameterOf(const tarsel_client::ProcessRecord& p, const std::string& name) {
    std::string value;
    EXPECT_TRUE(GetParameter(p.Parameters, name, value)) << name << " in " << p.Parameters;
    return value;
  }
  // The pointers lead into the client's log, so fetch them after the last process has run and do
  // not keep them across a Reset.
  static std::vector<const tarsel_client::ProcessRecord*> Runs(const std::string& process) {
    std::vector<const tarsel_client::ProcessRecord*> runs;
    for (const auto& p : tarsel_client::ProcessLog())
      if (p.Process == process) runs.push_back(&p);
    return runs;
  }

  std::unique_ptr<fixture::TempDir> dir;
  std::string path;
  std::unique_ptr<TOrcadPCB> design;
  // Both documents are borrowed from the client and the editor; TearDown closes them there and
  // nothing here deletes them.
  tarsel::IServerDocument* document = nullptr;
  korvex::Document* editor = nullptr;
  std::unique_ptr<TOrcadTranslator> translator;
  // Declared after the translator, so it would be destroyed first; resetting the translator in
  // TearDown keeps the attached report alive long enough. TearDown does not empty it, so a test
  // that loops over cases gathers entries from all of them.
  TReportManager report;
  platform::BatchPresenter presenter;  // accepts the translate dialog
};

TEST_F(LibraryTest, EachBaseFootprintBecomesOneLibraryComponentInFileOrder) {
  auto b = Design();
  b.Names({"DIP2", "1", "2"}).Footprint({.pads = {{.x = 0}, {.x = 100}}});
  // baseFootprint counts from 1, so this one derives from DIP2. Zero, the default, marks a base
  // footprint.
  b.Names({"DIP2_ALT", "1", "2"}).Footprint({.pads = {{.x = 0}, {.x = 100}}, .baseFootprint = 1});
  b.Names({"SOT", "1"}).Footprint({.pads = {{.y = 50}}});
  // A drawn outline of footprint 1 on the silk screen.
  b.Obstacle({.width = 5, .layer = 3, .type = 7, .owner = 1, .points = {{.x = 0, .y = 0}, {.x = 100, .y = 0}}});
  Load(b);
  MakeTranslator();
  // Taken after the document exists, so it already includes the default component with its two
  // texts.
  const size_t objectsBefore = korvex::LiveObjectCount();

  ASSERT_TRUE(translator->TranslateLibrary());

  // The default component is gone; the derived footprint made none.
  EXPECT_THAT(Patterns(), ElementsAre("DIP2", "SOT"));
  auto components = korvex::LibraryComponentsOf(editor);
  ASSERT_EQ(components.size(), 2u);
  EXPECT_EQ(Members(components[0], PadObject).size(), 2u);
  EXPECT_EQ(Members(components[0], TrackObject).size(), 1u);
  EXPECT_EQ(Members(components[1], PadObject).size(), 1u);
  EXPECT_THAT(Members(components[1], TrackObject), IsEmpty());
  TPcbPad pad(Members(components[1], PadObject)[0]);
  pad.Synchronise(SyncRead);
  // Host coordinates have 10000 units per mil, so 50 mil is 500000.
  EXPECT_EQ(pad.Y, 500000);  // 50 mil
  EXPECT_EQ(pad.Layer, TopLayer);

  // Every copied primitive is reported, and the built components leave
  // nothing behind in the editor once their members moved.
  int replicated = 0;
  for (const auto& e : report.ImportEvents.Entries())
    if (e.Text.rfind("Component Replicated To Library: ", 0) == 0) ++replicated;
  // Two pads and one track for DIP2 plus one pad for SOT.
  EXPECT_EQ(replicated, 4);
  size_t reachable = 0;
  for (tarsel::Handle c : korvex::LibraryComponentsOf(editor)) {
    // Worked through: two components give 2 * 3 = 6 objects, their four primitives make 10, and
    // the deleted default component takes 3 away, so the live count may rise by 7. A higher count
    // would mean that the components built on the way were left behind.
    reachable += 3;  // the component with its designator and comment texts
    for (uint8_t kind = ArcObject; kind <= FillObject; ++kind) reachable += Members(c, kind).size();
  }
  // The default component (with its two texts) went; what was built lives
  // in the library components and nowhere else.
  EXPECT_EQ(korvex::LiveObjectCount(), objectsBefore - 3 + reachable);

  // Each component gets its reference point right after it is created. The default component goes
  // after the last one is built, and FirstComponent then makes DIP2 current.
  EXPECT_THAT(ProcessNames(),
              ElementsAre("PCB:CreateComponent", "PCB:SetComponentReference", "PCB:CreateComponent",
                          "PCB:SetComponentReference", "PCB:DeleteComponentFromLibrary", "PCB:FirstComponent"));
  EXPECT_EQ(ParameterOf(*Runs("PCB:CreateComponent")[1], "FootPrint"), "SOT");
  EXPECT_EQ(korvex::CurrentComponentOf(editor), components[0]);
}

TEST_F(LibraryTest, LibraryOfDerivedFootprintsMakesNoComponentYetDeletesTheDefaultOne) {
  auto b = Design();
  // The two footprints name each other as base, so neither is a base footprint and the library has
  // nothing to build.
  b.Names({"A", "1"}).Footprint({.pads = {{}}, .baseFootprint = 2});
  b.Names({"B", "1"}).Footprint({.pads = {{}}, .baseFootprint = 1});
  Load(b);
  MakeTranslator();
  // Checks the starting point: a new library document already holds this default component.
  ASSERT_THAT(Patterns(), ElementsAre("PCBComponent_1"));

  EXPECT_TRUE(translator->TranslateLibrary());

  EXPECT_THAT(Patterns(), IsEmpty());
  EXPECT_THAT(ProcessNames(), ElementsAre("PCB:DeleteComponentFromLibrary", "PCB:FirstComponent"));
  EXPECT_EQ(ParameterOf(*Runs("PCB:DeleteComponentFromLibrary")[0], "FootPrint"), "PCBComponent_1");
}

TEST_F(LibraryTest, ReferencePointGoesToTheBoardOriginInWholeMils) {
  // The two ties tell the rounding rules apart. Rounding halves up would give 1001 and 1002,
  // cutting off would give 1000 and 1001; halves to even gives 1000 and 1002.
  struct Case {
    double inchFactor;
    int32_t originX, originY;
    const char* x;
    const char* y;
  } cases[] = {
      {1.0 / 1000, 1000, 2000, "1000", "2000"},
      {1.0 / 2000, 2001, 2003, "1000", "1002"},  // 1000.5 and 1001.5 mil: halves to even
      {1.0 / 1000, -1500, 0, "-1500", "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.x) + "," + c.y);
    // A new client log for each case, otherwise the runs of earlier cases would be counted too.
    TearDown();
    SetUp();
    auto b = Design({.inchFactor = c.inchFactor, .originX = c.originX, .originY = c.originY});
    b.Names({"R0805", "1"}).Footprint({.pads = {{}}});
    Load(b);
    MakeTranslator();
    ASSERT_TRUE(translator->TranslateLibrary());
    auto runs = Runs("PCB:SetComponentReference");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(ParameterOf(*runs[0], "Location.X"), c.x);
    EXPECT_EQ(ParameterOf(*runs[0], "Location.Y"), c.y);
    EXPECT_TRUE(runs[0]->Ran);
  }
}

// Owner and kind together decide whether a text is taken. Kind 1 counts for owner 1 and for owner
// -1, kind 6 for -1 but not for 1, kind 7 for 1 but not for -1, and kind 3 is refused.
// Placeholders are replaced by the host's special strings, while other texts keep their wording.
TEST_F(LibraryTest, TextsOfTheFootprintAndOfTheLibraryEntry) {
  auto b = Design();
  b.Names({"FP", "1"}).Footprint({.pads = {{}}});
  b.Text({.text = "&Value", .height = 40, .owner = 1, .layer = 0, .kind = 7});  // -> .Comment
  b.Text({.text = "&COMP", .height = 40, .owner = -1, .layer = 3, .kind = 1});  // -> .Designator
  b.Text({.text = "&comp", .height = 40, .owner = 1, .layer = 1, .kind = 1});   // upper case compared
  b.Text({.text = "SIX", .height = 40, .owner = -1, .layer = 1, .kind = 6});    // FillText, then mapped layer
  b.Text({.text = "LIB0", .height = 40, .owner = 1, .layer = 2, .kind = 0});
  b.Text({.text = "LIB2", .height = 40, .owner = 1, .layer = 9, .kind = 2});  // unmapped: top overlay
  b.Text({.text = "LIB5", .height = 40, .owner = 1, .kind = 5});
  b.Text({.text = "VALUE7", .height = 40, .owner = 1, .kind = 7});  // kept as it is
  // Nothing from these: wrong owner or kind.
  b.Text({.text = "NEG7", .owner = -1, .kind = 7});
  b.Text({.text = "POS6", .owner = 1, .kind = 6});
  b.Text({.text = "OTHER", .owner = 2, .kind = 1});
  b.Text({.text = "FREE", .owner = 0, .kind = 0});
  b.Text({.text = "KIND3", .owner = 1, .kind = 3});
  Load(b);
  MakeTranslator();
  // The dialog's proposal binds TOP, BOTTOM and SSTOP by name; the user
  // leaves the connection layer out.
  presenter.For(TranslateDialogCaption)
      .ClickCell("StringGridAssociations", 2, 0)
      .ChooseIndex("ComboBoxTarselLayers", 0)
      .Click("ButtonOK");
  // The dialog opens inside this call, so the clicks above must be scripted before it.
  ASSERT_TRUE(translator->TranslateLibrary());
  tarsel::Handle component = OnlyLibraryComponent();
  ASSERT_NE(component, nullptr);

  // The members come in file order, so this list and the layers below can be matched entry by
  // entry.
  std::vector<std::string> texts = MemberTexts(component);
  EXPECT_THAT(texts, ElementsAre(".Comment", ".Designator", ".Designator", "SIX", "LIB0", "LIB2", "LIB5", "VALUE7"));
  // Layer 0 was left out by the user and layer 9 does not exist, so those texts fall back to the
  // top overlay. SSTOP is bound to the top overlay, TOP and BOTTOM to the copper layers, which
  // puts "LIB0" on the bottom layer.
  std::vector<int> layers;
  for (tarsel::Handle h : Members(component, TextObject)) {
    TPcbText t(h);
    t.Synchronise(SyncRead);
    layers.push_back(t.Layer);
  }
  EXPECT_THAT(layers,
              ElementsAre(TopOverlay, TopOverlay, TopLayer, TopLayer, BottomLayer, TopOverlay, TopOverlay, TopOverlay));
  // Adds one for each matching entry, as the comparison yields 0 or 1. Of the 13 texts in the
  // file, 8 are taken.
  int recorded = 0;
  for (const auto& e : report.ImportEvents.Entries()) recorded += e.Text == "Added To Component";
  EXPECT_EQ(recorded, 8);  // each text once
}

TEST_F(LibraryTest, LibraryComponentHasEmptyDesignatorAndCommentAndTheFootprintName) {
  auto b = Design();
  // Longer than the 250 characters that survive, so the cut shows both in the component's pattern
  // and in the process parameter.
  std::string longName(300, 'N');
  b.Names({longName, "1"}).Footprint({.pads = {{.x = 20}}});
  Load(b);
  MakeTranslator();
  ASSERT_TRUE(translator->TranslateLibrary());
  tarsel::Handle component = OnlyLibraryComponent();
  ASSERT_NE(component, nullptr);
  auto c = ReadComponent(component);
  EXPECT_EQ(c->Pattern.Str(), std::string(250, 'N'));
  // The host made it from the built component's pattern, cut to 250.
  ASSERT_EQ(Runs("PCB:CreateComponent").size(), 1u);
  EXPECT_EQ(ParameterOf(*Runs("PCB:CreateComponent")[0], "FootPrint"), std::string(250, 'N'));
  EXPECT_EQ(c->Layer, TopLayer);
  // Both text objects exist on a library component; their contents alone are empty.
  for (tarsel::Handle h : {c->NameText, c->CommentText}) {
    TPcbText t(h);
    t.Synchronise(SyncRead);
    EXPECT_EQ(t.Text.Str(), "");
    EXPECT_EQ(t.Layer, TopOverlay);
  }
  auto pads = Members(c->Handle, PadObject);
  ASSERT_EQ(pads.size(), 1u);
  TPcbPad pad(pads[0]);
  pad.Synchronise(SyncRead);
  EXPECT_EQ(pad.X, 200000);
  // A library has no nets, so the pad must not carry one over.
  EXPECT_EQ(pad.Net, nullptr);
}

TEST_F(LibraryTest, RefusesWithoutAnyHostCall) {
  struct Case {
    const char* what;
    bool library;
    bool withDb;
  } cases[] = {{"a board document", false, true}, {"a design without DB record", true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    fixture::MaxFileBuilder b;
    b.Header();
    // The file still loads without this record, so the refusal comes from TranslateLibrary and not
    // from the loader.
    if (c.withDb) b.Db();
    b.Names({"FP", "1"}).Footprint({.pads = {{}}});
    Load(b);
    MakeTranslator(c.library);
    // Counted after MakeTranslator, because creating the document adds objects of its own.
    const size_t objects = korvex::LiveObjectCount();

    EXPECT_FALSE(translator->TranslateLibrary());
    EXPECT_THAT(ProcessNames(), IsEmpty());
    // Even the notifications must be absent: the checks come before the first call to the editor,
    // unlike in the cancelled case below.
    EXPECT_THAT(korvex::EventLogOf(editor), IsEmpty());
    EXPECT_THAT(presenter.Log(), IsEmpty());  // no dialog
    EXPECT_EQ(korvex::LiveObjectCount(), objects);
  }
}

TEST_F(LibraryTest, CancelledDialogSendsOnlyTheNotifications) {
  auto b = Design();
  b.Names({"FP", "1"}).Footprint({.pads = {{}}});
  Load(b);
  MakeTranslator();
  // Replaces the OK answer from SetUp, so the dialog is cancelled.
  presenter.SetFallback(TranslateDialogCaption, platform::UserAction::MakeClick("ButtonCancel"));

  EXPECT_FALSE(translator->TranslateLibrary());
  EXPECT_THAT(ProcessNames(), IsEmpty());
  std::vector<int> codes;
  // The notifications are sent although nothing is imported, and those that close the job must
  // follow after a cancel as well. The order is part of the check.
  for (const auto& e : korvex::EventLogOf(editor)) codes.push_back(e.code);
  EXPECT_THAT(codes, ElementsAre(14, 12, 7, 8, 10, 11));
  // The default component is still there because it is deleted after the components are built, a
  // step that a cancel does not reach.
  EXPECT_THAT(Patterns(), ElementsAre("PCBComponent_1"));
  // The report says why nothing was imported, as a board's does.
  EXPECT_EQ(report.ImportErrors.Entries(), (std::vector<TReportEntry>{{"ERROR: User Canceled Abort.", 1}}));
}

TEST_F(LibraryTest, DialogHidesTheBoardOptions) {
  auto b = Design();
  Load(b);
  MakeTranslator();
  std::vector<std::string> hidden;
  // A presenter that looks at the dialog while it is open, since its controls cannot be inspected
  // after the call. It presses nothing and answers 2 for each form, which the importer takes as a
  // cancel.
  struct Spy : platform::Presenter {
    std::vector<std::string>* out;
    int ShowModal(platform::Form& form) override {
      auto* d = dynamic_cast<TTranslateDialog*>(&form);
      if (!d) return 2;
      for (platform::Control* c : std::initializer_list<platform::Control*>{
               d->LabelOptions, d->CheckBoxImportSolderMaskRule, d->CheckBoxImportSolderPasteRules,
               d->CheckBoxAllowViaUnderPad, d->CheckBoxColorRules, d->BevelOptions, d->BevelDesignRules,
               d->LabelDesignRules, d->CheckBoxViewErrors})
        if (!c->Visible) out->push_back(c->Name());
      // Hiding an option is not enough, as a checked one would still apply to the import. The
      // extra "checked" entry would make the comparison with the expected names fail.
      if (d->CheckBoxImportSolderMaskRule->Checked || d->CheckBoxImportSolderPasteRules->Checked ||
          d->CheckBoxAllowViaUnderPad->Checked)
        out->push_back("checked");
      return 2;
    }
    void ShowMessage(const std::string&, const std::string&, platform::MessageKind) override {}
    bool ChooseFile(const platform::FileDialogRequest&, std::string&) override { return false; }
  } spy;
  spy.out = &hidden;
  platform::SetPresenter(&spy);
  // CheckBoxViewErrors is looked at too but missing from the expected names, so it must stay
  // visible in library mode.
  EXPECT_FALSE(translator->TranslateLibrary());
  EXPECT_THAT(hidden,
              UnorderedElementsAre("LabelOptions", "CheckBoxImportSolderMaskRule", "CheckBoxImportSolderPasteRules",
                                   "CheckBoxAllowViaUnderPad", "CheckBoxColorRules", "BevelOptions", "BevelDesignRules",
                                   "LabelDesignRules"));
}

// --- component lists -----------------------------------------------------------

class ComponentListTest : public LibraryTest {
 protected:
  void LoadParts() {
    // The origin is not zero on purpose: the component list must place its reference points at 0,0
    // all the same.
    auto b = Design({.inchFactor = 1.0 / 1000, .originX = 500, .originY = 500});
    b.Names({"DIP8", "1", "2"}).Footprint({.pads = {{.x = 0}, {.x = 100}}});
    b.Names({"SO8", "1"}).Footprint({.pads = {{}}});
    b.Names({"SO8_X", "1"}).Footprint({.pads = {{}}, .baseFootprint = 2});
    Load(b);
  }
  // The library documents the client opened, by name.
  static std::vector<std::string> OpenLibraries() {
    // Filters by document kind, so other open documents do not count. The order is that of the
    // client's document list.
    std::vector<std::string> names;
    for (auto* d : tarsel_client::OpenDocuments())
      if (std::string(d->GetKind()) == "PCBLIB") names.push_back(d->GetFileName());
    return names;
  }
  std::vector<std::string> PatternsOf(const std::string& name) {
    for (auto* d : tarsel_client::OpenDocuments())
      if (d->GetFileName() == name) {
        // Points the fixture's editor at this document and leaves it there, so later calls to
        // Patterns or Members read from it.
        editor = tarsel_client::EditorDocumentOf(d);
        return Patterns();
      }
    // Also fails the test when the caller expects no patterns, as a missing document would
    // otherwise look like an empty library.
    ADD_FAILURE() << "no document " << name;
    return {};
  }
};

TEST_F(ComponentListTest, EachNameGoesIntoANewLibraryOfItsOwn) {
  LoadParts();
  // The test keeps ownership of the dialog: the translator just uses it during the call, and the
  // test deletes it afterwards.
  auto* dialog = new TTranslateDialog(nullptr, design.get());
  TOrcadTranslator t(design.get());
  t.AttachDialog(dialog);

  // The answer is true although two of the four names match no base footprint. Those names still
  // get a library, which stays empty.
  EXPECT_TRUE(t.TranslateLibraryComponents({"SO8", "DIP8", "SO8_X", "dip8"}));
  delete dialog;

  EXPECT_THAT(OpenLibraries(), ElementsAre("SO8", "DIP8", "SO8_X", "dip8"));
  EXPECT_THAT(PatternsOf("SO8"), ElementsAre("SO8"));
  EXPECT_THAT(PatternsOf("DIP8"), ElementsAre("DIP8"));
  EXPECT_THAT(PatternsOf("SO8_X"), IsEmpty());  // derived: not imported
  EXPECT_THAT(PatternsOf("dip8"), IsEmpty());   // names match exactly
  // The reference lies at 0,0 whatever the origin; no FirstComponent here.
  for (const auto* run : Runs("PCB:SetComponentReference")) {
    EXPECT_EQ(ParameterOf(*run, "Location.X"), "0");
    EXPECT_EQ(ParameterOf(*run, "Location.Y"), "0");
  }
  // Two names give a component and so a reference point, but all four new libraries have a default
  // component to delete.
  EXPECT_EQ(Runs("PCB:SetComponentReference").size(), 2u);
  EXPECT_EQ(Runs("PCB:DeleteComponentFromLibrary").size(), 4u);
  EXPECT_THAT(Runs("PCB:FirstComponent"), IsEmpty());
}

TEST_F(ComponentListTest, EmptyListMakesNothingAndAnswersFalse) {
  LoadParts();
  auto* dialog = new TTranslateDialog(nullptr, design.get());
  TOrcadTranslator t(design.get());
  t.AttachDialog(dialog);
  // True means that there were names to work on, so an empty list gives false before any document
  // is created.
  EXPECT_FALSE(t.TranslateLibraryComponents({}));
  delete dialog;
  EXPECT_THAT(OpenLibraries(), IsEmpty());
  EXPECT_THAT(tarsel_client::ProcessLog(), IsEmpty());
}

TEST_F(ComponentListTest, FailedDocumentCreationLeavesTheCurrentDocumentAlone) {
  LoadParts();
  // Called for the current library document alone; the component list runs on a separate
  // translator below.
  MakeTranslator();  // a library document is current
  const size_t before = korvex::LibraryComponentsOf(editor).size();
  tarsel_client::SetDocumentCreationFails(true);
  auto* dialog = new TTranslateDialog(nullptr, design.get());
  TOrcadTranslator t(design.get());
  t.AttachDialog(dialog);
  // The answer stays true although no library could be created. What matters is that the import
  // does not go on into the document that happens to be current.
  EXPECT_TRUE(t.TranslateLibraryComponents({"SO8"}));
  delete dialog;
  EXPECT_EQ(korvex::LibraryComponentsOf(editor).size(), before);
  EXPECT_THAT(tarsel_client::ProcessLog(), IsEmpty());
}

TEST_F(ComponentListTest, ExportAnswersTrueWithADesignEvenForAnEmptyList) {
  LoadParts();
  const char* one[] = {"DIP8"};
  struct Case {
    const char* what;
    // A count and a pointer to the names. With a count of 0 the pointer may be null.
    tarsel::NameList names;
    size_t libraries;
  } cases[] = {{"one name", {1, one}, 1}, {"no names", {0, nullptr}, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Closes the libraries of the previous case, so that OpenLibraries counts those of this case
    // alone.
    tarsel_client::Reset();
    BindClientApi();
    tarsel::TObject* dialog = CreateTranslateDialog(nullptr, design.get());
    ASSERT_NE(dialog, nullptr);
    // Unlike TranslateLibraryComponents, the export answers 1 for an empty list too: having a
    // design decides the result, not the number of names.
    EXPECT_EQ(ImportLibraryComponentList(nullptr, &c.names, dialog), 1);  // frees the dialog
    EXPECT_EQ(OpenLibraries().size(), c.libraries);
    if (c.libraries == 1) {
      EXPECT_THAT(PatternsOf("DIP8"), ElementsAre("DIP8"));
    }
  }
}

TEST_F(ComponentListTest, ExportAnswersFalseWithoutADesign) {
  const char* one[] = {"DIP8"};
  tarsel::NameList names{1, one};
  // The design reaches the export through the dialog, so a null dialog means that there is no
  // design.
  EXPECT_EQ(ImportLibraryComponentList(nullptr, &names, nullptr), 0);
  // Something that is no translate dialog is released and not used.
  EXPECT_EQ(ImportLibraryComponentList(nullptr, &names, new TOrcadPCB), 0);
  EXPECT_THAT(OpenLibraries(), IsEmpty());
}

// --- real libraries ------------------------------------------------------------

TEST_F(LibraryTest, RealLibrariesGiveOneComponentPerBaseFootprint) {
  const char* folder = std::getenv("IMPORTER_REALDATA");
  // Needs a folder of real designs named by the environment variable. Without one the test is
  // skipped and does not fail.
  if (!folder || !std::filesystem::is_directory(folder)) GTEST_SKIP() << "no real designs";
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::string ext = entry.path().extension().string();
    if (ext == ".llb" || ext == ".LLB") files.push_back(entry.path().string());
  }
  if (files.empty()) GTEST_SKIP() << "no real libraries";
  for (const auto& file : files) {
    SCOPED_TRACE(file);
    TearDown();
    SetUp();
    TUnreportedLoadLog log;
    THostProgress bar;
    TOrcadLoader loader(log, bar);
    // Load is not used here because it writes a builder's file first. The path must therefore be
    // set by hand for MakeTranslator.
    design.reset(loader.Load(file));
    ASSERT_NE(design, nullptr);
    ASSERT_LT(loader.LoadStatus, 392000);
    path = file;
    // A person maps the layers the stored mapping does not know.
    {
      // The proposal dialog lives in this block just to read its mapping. It is gone before the
      // import opens a dialog of its own.
      TTranslateDialog proposal(nullptr, design.get());
      TLayerMap map = proposal.LayerMap;
      // Limited by both sizes, since a design can have more layers than the map has places.
      for (int i = 0; i < static_cast<int>(design->Layers.size()) && i < LayerMapSize; ++i)
        if (DesignLayerType(*design, i) != 0 && map[static_cast<size_t>(i)] == 0)
          map[static_cast<size_t>(i)] = Mechanical1;
      // Saved into the folder chosen by SetUp, where the dialog opened by TranslateLibrary finds
      // it. It must therefore come after SetUp and before the import.
      SaveLayerMapping(*design, map);
    }
    MakeTranslator();
    std::vector<std::string> expected;
    for (const auto& r : design->Footprints) {
      TOrcadFootprintRec f(r->Body());
      // The same rules as for the built libraries: base footprints alone, in file order, with
      // names cut to 250 characters.
      if (f.BaseFootprint() == 0) expected.push_back(design->GetName(f.Name()).substr(0, 250));
    }
    // An empty list would let the comparison below pass without proving anything.
    ASSERT_FALSE(expected.empty());
    ASSERT_TRUE(translator->TranslateLibrary());
    EXPECT_EQ(Patterns(), expected);
    size_t withPads = 0;
    for (tarsel::Handle c : korvex::LibraryComponentsOf(editor)) withPads += !Members(c, PadObject).empty();
    // One component with pads is enough, as a real library may hold footprints without any.
    EXPECT_GT(withPads, 0u);
  }
}

}  // namespace
