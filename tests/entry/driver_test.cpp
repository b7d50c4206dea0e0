// The import driver through the exports, in the test program with the client
// and editor stand-ins: recognition, loading, translation, the report and
// the result dialog, played by the batch presenter.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "clientapi/client.h"
#include "entry/exports.h"
#include "entry/module_state.h"
#include "entry/translation_complete.h"
#include "host/client/tarsel_client.h"
#include "host/korvex/korvex.h"
#include "maxwriter/max_builder.h"
#include "orcad/orcad_pcb.h"
#include "pcbmodel/pcbapi_binding.h"
#include "platform/batch_presenter.h"
#include "support/document_json.h"

// The loader's open of one chosen path fails after the recogniser's open of
// it has succeeded: a recognised file that the loader cannot open.
namespace {
// Compared as exact text with the path being opened; empty switches the refusal off.
std::string RefusedPath;
// How many opens of RefusedPath still succeed before the refusals begin.
int OpensBeforeRefusal = 0;
}  // namespace

// Being defined in the program itself, this takes the place of the C library's open for calls that
// are resolved by name at run time. Apart from the refused path, each call is passed to the next
// definition of open.
extern "C" int open(const char* path, int flags, ...) {
  using OpenFn = int (*)(const char*, int, ...);
  // Looked up on the first call and then kept. RTLD_NEXT skips this definition; a plain lookup by
  // name could find it again and recurse without end.
  static OpenFn next = reinterpret_cast<OpenFn>(dlsym(RTLD_NEXT, "open"));
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list args;
    va_start(args, flags);
    mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
  }
  // The count goes down only when the path matches, since the earlier conditions are checked
  // first. Starting at 1, the first open finds 1, passes and leaves 0; the second finds 0 and is
  // refused, as are the later ones.
  if (!RefusedPath.empty() && RefusedPath == path && OpensBeforeRefusal-- <= 0) {
    errno = EACCES;
    return -1;
  }
  return next(path, flags, mode);
}

namespace {

using fixture::MaxFileBuilder;

// What the result dialog showed when it appeared.
struct ResultSeen {
  // Stays false until the result dialog appears, so tests can also check that no dialog was shown.
  bool Shown = false;
  std::string Status;
  bool ViewReport = false;
};

// Takes a snapshot of the result dialog and then leaves it to the batch presenter, which plays the
// scripted actions.
class WatchingPresenter : public platform::BatchPresenter {
 public:
  int ShowModal(platform::Form& form) override {
    if (form.Caption == "Orcad Translator") {
      auto& dialog = dynamic_cast<TTranslationStatus&>(form);
      // Read before the base class runs the form, because the script may change the controls and
      // closes the dialog.
      Result = {true, dialog.LabelStatus->Caption, dialog.CheckBoxViewReport->Checked};
    }
    return BatchPresenter::ShowModal(form);
  }
  ResultSeen Result;
};

class ImportDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    // Points the user's configuration folder into the temporary directory, so that settings on the
    // machine neither influence the test nor get changed by it.
    setenv("XDG_CONFIG_HOME", dir.Path().c_str(), 1);
    // The usual variable for a fixed build time; it keeps the current date out of output that
    // honours it.
    setenv("SOURCE_DATE_EPOCH", "0", 1);
    // Clears what an earlier test left in the client, such as shown documents and logged
    // processes, before anything is bound to it.
    tarsel_client::Reset();
    tarsel_client::TheClient();
    tarsel_client::SetOutputDocumentPath(dir.File("BOARD.PcbDoc.json"));
    presenter.SetMessageStream(&messages);
    // A dialog that has no script is cancelled, so an unexpected one ends the import instead of
    // hanging the test.
    presenter.SetFallback(platform::Fallback::Cancel);
    platform::SetPresenter(&presenter);
    BindClientApi();
    BindPcbApi();
  }
  // These globals outlive the fixture. The presenter pointer would dangle, a path left in
  // RefusedPath would go on affecting opens in later tests, and the board handle belongs to the
  // client that is reset last.
  void TearDown() override {
    platform::SetPresenter(nullptr);
    RefusedPath.clear();
    TargetBoard = nullptr;
    tarsel_client::Reset();
  }

  // A new board named after the design, made current and the target, as
  // the "LoadOrCadPCBLayoutFile" command makes it.
  korvex::Document* NewTargetBoard(const std::string& path) {
    tarsel::IClient* client = tarsel_client::TheClient();
    tarsel::IServerDocument* document = client->CreateNewDocument("PCB", "PCB", path.c_str());
    client->MakeDocumentCurrent(document);
    korvex::Document* board = tarsel_client::EditorDocumentOf(document);
    TargetBoard = korvex::BoardHandleOf(board);
    return board;
  }

  // The path serves twice, as the name of the new board and as the file to import. TargetBoard is
  // replaced on each call, so a test that needs a different target has to call the export itself.
  bool Import(const std::string& path) {
    NewTargetBoard(path);
    tarsel::ShortString name(path), reserved;
    return ImportFileIntoPcb(&name, &reserved) != 0;
  }

  // Accepts the translate dialog (Enter in the grid: unmapped layers are
  // not imported), then closes the result dialog with "Close" or Escape.
  void AcceptThenClose(bool withEscape) {
    presenter.For("OrCAD Layout Importer").Press("StringGridAssociations", platform::vk::Enter);
    ScriptResult(withEscape);
  }
  // Can be used alone when the import fails before the translate dialog; a script for that dialog
  // would then stay pending.
  void ScriptResult(bool withEscape) {
    if (withEscape)
      presenter.For("Orcad Translator").Press("", platform::vk::Escape);
    else
      presenter.For("Orcad Translator").Click("ButtonOK");
  }

  // The report lies beside the design and differs only in its extension, so this holds for tests
  // that import BOARD.MAX.
  std::string Report() const { return dir.File("BOARD.rpt"); }
  bool ReportShown() const {
    for (const std::string& shown : tarsel_client::ShownDocuments())
      if (shown == Report()) return true;
    return false;
  }

  // A small design that translates cleanly: one routing layer, one net.
  static MaxFileBuilder CleanDesign() {
    // The end record is left to the caller, so a test can finish the file with EndOfFile or break
    // it off with Truncated.
    MaxFileBuilder b;
    b.Start({.inchFactor = 1.0 / 1000, .xMax = 1000, .yMax = 1000});
    b.NamedLayer("Conn", 0).NamedLayer("TOP", 1).NamedLayer("BOTTOM", 1);
    b.Name("GND").Net({.minWidth = 10, .stdWidth = 10, .maxWidth = 20});
    return b;
  }

  // Members are destroyed in reverse order, so the presenter goes before the stream it writes to,
  // and the directory goes last.
  fixture::TempDir dir;
  std::ostringstream messages;
  WatchingPresenter presenter;
};

TEST_F(ImportDriver, ACleanImportIsSuccessfulAndLeavesTheReportClosed) {
  MaxFileBuilder b = CleanDesign();
  b.EndOfFile();
  const std::string path = b.WriteTo(dir.File("BOARD.MAX"));
  // Both dialogs are scripted before the import starts, because they run inside the exported call.
  AcceptThenClose(false);

  EXPECT_TRUE(Import(path));
  ASSERT_TRUE(presenter.Result.Shown);
  EXPECT_EQ(presenter.Result.Status, "Status: Translation Successful");
  EXPECT_FALSE(presenter.Result.ViewReport);
  EXPECT_TRUE(std::filesystem::exists(Report()));
  EXPECT_FALSE(ReportShown()) << "Close with View Report unchecked opened the report";
  // Zero shows that both scripted dialogs really appeared and used up their actions.
  EXPECT_EQ(presenter.PendingActions(), 0u);
}

// Two untranslated attribute records give two load warnings; three
// anti-copper areas give three import warnings.
MaxFileBuilder DesignWithWarnings() {
  MaxFileBuilder b;
  b.Start({.inchFactor = 1.0 / 1000, .xMax = 1000, .yMax = 1000});
  b.NamedLayer("Conn", 0).NamedLayer("TOP", 1).NamedLayer("BOTTOM", 1);
  for (int i = 0; i < 3; ++i)
    b.Name("KEEP CLEAR")
        .Obstacle({.x2 = 100, .y2 = 100, .layer = 1, .type = 13, .points = {{0, 0}, {100, 0}, {100, 100}, {0, 0}}});
  b.UntranslatedAttribute(21).UntranslatedAttribute(22);
  b.EndOfFile();
  return b;
}

// Escape selects how the result dialog is closed, and Opened says whether the report should then
// be open in the client.
struct WarningCase {
  const char* Name;
  bool Escape;
  bool Opened;
};

class ImportDriverWarnings : public ImportDriver, public ::testing::WithParamInterface<WarningCase> {};

TEST_P(ImportDriverWarnings, CountsLoadAndImportWarningsAndOffersTheReport) {
  const std::string path = DesignWithWarnings().WriteTo(dir.File("BOARD.MAX"));
  AcceptThenClose(GetParam().Escape);

  EXPECT_TRUE(Import(path));
  ASSERT_TRUE(presenter.Result.Shown);
  // The status gives the sum of both kinds, 2 from loading and 3 from importing, while the report
  // lists them separately.
  EXPECT_EQ(presenter.Result.Status, "Status: Translation Complete, 5 Warnings");
  EXPECT_TRUE(presenter.Result.ViewReport);
  // View Report is checked in both cases, so only the way of closing decides: the Close button
  // opens the report and Escape does not.
  EXPECT_EQ(ReportShown(), GetParam().Opened);
  const std::string report = fixture::ReadFile(Report());
  // The line end is part of the search, so a count such as 25 would not pass for 2.
  EXPECT_NE(report.find("Load Warnings : 2\r\n"), std::string::npos) << report;
  EXPECT_NE(report.find("Import Warnings : 3\r\n"), std::string::npos) << report;
}

INSTANTIATE_TEST_SUITE_P(Close, ImportDriverWarnings,
                         ::testing::Values(WarningCase{"CloseButton", false, true}, WarningCase{"Escape", true, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Loads that fail: the report is still written, the dialog tells failure
// with View Report checked, and the export answers false.
struct FailureCase {
  const char* Name;
  bool Escape;
};

class ImportDriverFailure : public ImportDriver, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ImportDriverFailure, ATruncatedFileFailsAndOffersTheReport) {
  MaxFileBuilder b = CleanDesign();
  b.Truncated(11, 44, 10);  // a net record that breaks off inside its body
  const std::string path = b.WriteTo(dir.File("BOARD.MAX"));
  // Only the result dialog is scripted, since a failed load must end before the translate dialog.
  ScriptResult(GetParam().Escape);

  EXPECT_FALSE(Import(path));
  ASSERT_TRUE(presenter.Result.Shown);
  EXPECT_EQ(presenter.Result.Status, "Status: Translation Failed");
  EXPECT_TRUE(presenter.Result.ViewReport);
  ASSERT_TRUE(std::filesystem::exists(Report()));
  // As with warnings, the report opens on Close and stays closed on Escape.
  EXPECT_EQ(ReportShown(), !GetParam().Escape);
  EXPECT_NE(fixture::ReadFile(Report()).find("Load Errors : 1\r\n"), std::string::npos);
  EXPECT_EQ(presenter.PendingActions(), 0u) << "the translate dialog was shown after a failed load";
}

INSTANTIATE_TEST_SUITE_P(Close, ImportDriverFailure,
                         ::testing::Values(FailureCase{"CloseButton", false}, FailureCase{"Escape", true}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ImportDriver, ARecognisedFileThatCannotBeOpenedFails) {
  MaxFileBuilder b = CleanDesign();
  b.EndOfFile();
  const std::string path = b.WriteTo(dir.File("BOARD.MAX"));
  RefusedPath = path;
  // The first open uses up the 1 and succeeds; the loader's open then finds 0 and gets EACCES,
  // although the file itself is complete.
  OpensBeforeRefusal = 1;  // the recogniser's open succeeds
  ScriptResult(true);

  EXPECT_FALSE(Import(path));
  ASSERT_TRUE(presenter.Result.Shown);
  EXPECT_EQ(presenter.Result.Status, "Status: Translation Failed");
  EXPECT_TRUE(presenter.Result.ViewReport);
  EXPECT_TRUE(std::filesystem::exists(Report()));
}

// The load succeeds here and the user stops the import afterwards. The export still answers false,
// and the reason is written to the report.
TEST_F(ImportDriver, CancellingTheTranslateDialogFails) {
  MaxFileBuilder b = CleanDesign();
  b.EndOfFile();
  const std::string path = b.WriteTo(dir.File("BOARD.MAX"));
  presenter.For("OrCAD Layout Importer").Click("ButtonCancel");
  ScriptResult(true);

  EXPECT_FALSE(Import(path));
  EXPECT_EQ(presenter.Result.Status, "Status: Translation Failed");
  EXPECT_NE(fixture::ReadFile(Report()).find("ERROR: User Canceled Abort."), std::string::npos);
}

TEST_F(ImportDriver, TheTranslationGoesIntoTheTargetBoard) {
  MaxFileBuilder b = CleanDesign();
  b.EndOfFile();
  const std::string path = b.WriteTo(dir.File("BOARD.MAX"));
  korvex::Document* other = NewTargetBoard(dir.File("OTHER.MAX"));
  // The current document is another one: only TargetBoard names the target.
  tarsel::IClient* client = tarsel_client::TheClient();
  client->MakeDocumentCurrent(client->CreateNewDocument("PCB", "PCB", dir.File("THIRD.MAX").c_str()));
  AcceptThenClose(false);

  tarsel::ShortString name(path), reserved;
  EXPECT_NE(ImportFileIntoPcb(&name, &reserved), 0);
  document_json::Json target = document_json::Parse(korvex::ToJson(other));
  EXPECT_TRUE(document_json::Find(target["nets"], "name", "GND").is_object())
      << "the net did not land in the target board";
}

TEST_F(ImportDriver, AFileThatIsNotRecognisedIsRefusedSilently) {
  const std::string path = dir.File("NOTES.MAX");
  fixture::MaxFileBuilder b;
  // The file exists and has a header and an end, but the header text is not one that the
  // recogniser accepts.
  b.Header({.text = "orcad, but not its own"}).EndOfFile();
  b.WriteTo(path);

  EXPECT_FALSE(Import(path));
  EXPECT_FALSE(presenter.Result.Shown);
  EXPECT_FALSE(std::filesystem::exists(dir.File("NOTES.rpt")));
  EXPECT_EQ(LoadOrcadPcbData(path.c_str()), nullptr);
  // A missing file takes the same silent way out: a false answer and no result dialog.
  EXPECT_FALSE(Import(dir.File("ABSENT.MAX")));
  EXPECT_FALSE(presenter.Result.Shown);
}

TEST_F(ImportDriver, LoadOrcadPcbDataHandsOverACompleteDesignOnly) {
  MaxFileBuilder good = CleanDesign();
  good.EndOfFile();
  const std::string complete = good.WriteTo(dir.File("BOARD.MAX"));
  MaxFileBuilder cut = CleanDesign();
  cut.Truncated(11, 44, 10);
  const std::string truncated = cut.WriteTo(dir.File("CUT.MAX"));

  std::unique_ptr<tarsel::TObject> design(LoadOrcadPcbData(complete.c_str()));
  auto* pcb = dynamic_cast<TOrcadPCB*>(design.get());
  ASSERT_NE(pcb, nullptr);
  EXPECT_EQ(pcb->Layers.size(), 3u);
  EXPECT_EQ(pcb->Nets.size(), 1u);
  EXPECT_EQ(LoadOrcadPcbData(truncated.c_str()), nullptr);
  EXPECT_EQ(LoadOrcadPcbData(nullptr), nullptr);
  EXPECT_FALSE(presenter.Result.Shown) << "loading for a caller shows no dialog";
  EXPECT_FALSE(std::filesystem::exists(dir.File("CUT.rpt"))) << "loading for a caller reports nothing";
}

// The result dialog on its own: its form and its three handlers.
TEST(TranslationStatus, FormAsDefined) {
  TTranslationStatus dialog;
  EXPECT_EQ(dialog.Caption, "Orcad Translator");
  EXPECT_EQ(dialog.ClientWidth, 239);
  EXPECT_EQ(dialog.ClientHeight, 100);
  EXPECT_EQ(dialog.BorderStyle, platform::FormBorderStyle::Dialog);
  EXPECT_FALSE(dialog.BorderIcons.SystemMenu || dialog.BorderIcons.Minimize || dialog.BorderIcons.Maximize ||
               dialog.BorderIcons.Help);
  EXPECT_EQ(dialog.LabelStatus->Caption, "Status: Translation Successful");
  EXPECT_EQ(dialog.CheckBoxViewReport->Caption, "&View Report");
  EXPECT_FALSE(dialog.CheckBoxViewReport->Checked);
  EXPECT_STREQ(dialog.CheckBoxViewReport->KindName(), "ThemeCheckBox");
  EXPECT_STREQ(dialog.ButtonOK->KindName(), "ThemeButton");
  EXPECT_EQ(dialog.ButtonOK->Caption, "Close");
  EXPECT_TRUE(dialog.ButtonOK->Default);
  EXPECT_EQ(dialog.BevelDesignRules->Shape, platform::BevelShape::TopLine);
  EXPECT_EQ(dialog.ButtonOK->Left, 155);
  EXPECT_EQ(dialog.ButtonOK->Top, 70);
}

TEST(TranslationStatus, ActivationFocusesCloseAndEscapeCancelsFromEveryControl) {
  for (const char* target : {"", "CheckBoxViewReport", "ButtonOK"}) {
    // A new dialog for each target, because the ModalResult left by one round would hide a failure
    // in the next.
    TTranslationStatus dialog;
    dialog.Activate();
    EXPECT_EQ(dialog.ActiveControl(), dialog.ButtonOK);
    // The empty name stands for a key sent to the form with no control, so the lookup and the
    // focus change are skipped.
    platform::Control* control = *target ? dialog.FindControl(target) : nullptr;
    if (control) control->SetFocus();
    dialog.PressKey(control, platform::vk::Escape);
    EXPECT_EQ(dialog.ModalResult, platform::mrCancel) << "Escape on " << target;
  }
  TTranslationStatus dialog;
  dialog.Activate();
  // The check box has no use for Enter, so the key reaches the default button, Close, and gives
  // mrOk.
  dialog.PressKey(dialog.CheckBoxViewReport, platform::vk::Enter);
  EXPECT_EQ(dialog.ModalResult, platform::mrOk) << "Enter clicks the default button";
  TTranslationStatus clicked;
  clicked.ClickControl(*clicked.ButtonOK);
  EXPECT_EQ(clicked.ModalResult, platform::mrOk);
}

TEST(TranslationStatus, StatusTexts) {
  EXPECT_EQ(StatusCompleteText(5), "Status: Translation Complete, 5 Warnings");
  // The wording has no singular form, so a single warning also reads "1 Warnings".
  EXPECT_EQ(StatusCompleteText(1), "Status: Translation Complete, 1 Warnings");
}

// Opening the report: a copy open in the text editor is moved to its top
// and made current; otherwise the file is opened with the client's kind.
class OpenReport : public ::testing::Test {
 protected:
  // The tests count shown documents and logged processes, so both must start empty; no presenter
  // is needed because no dialog is involved.
  void SetUp() override {
    tarsel_client::Reset();
    BindClientApi();
  }
  void TearDown() override { tarsel_client::Reset(); }
  fixture::TempDir dir;
};

TEST_F(OpenReport, OpensAReportThatIsNotOpenYet) {
  const std::string path = dir.File("BOARD.rpt");
  OpenReportInHost(path);
  ASSERT_EQ(tarsel_client::ShownDocuments().size(), 1u);
  EXPECT_EQ(tarsel_client::ShownDocuments()[0], path);
  ASSERT_NE(tarsel_client::CurrentDocument(), nullptr);
  EXPECT_EQ(tarsel_client::CurrentDocument()->GetFileName(), path);
  // A report that has just been opened needs no cursor move, so no process may have been launched.
  EXPECT_TRUE(tarsel_client::ProcessLog().empty());
}

TEST_F(OpenReport, MovesAnOpenReportToItsTopAndMakesItCurrent) {
  const std::string path = dir.File("BOARD.rpt");
  OpenReportInHost(path);
  tarsel::IClient* client = tarsel_client::TheClient();
  // Makes another document current first; otherwise the last check would pass even if the second
  // call did nothing.
  client->MakeDocumentCurrent(client->CreateNewDocument("PCB", "PCB", dir.File("B.MAX").c_str()));

  OpenReportInHost(path);
  // Still one entry, so the open copy was found and reused; the single logged process is the move
  // to its top.
  EXPECT_EQ(tarsel_client::ShownDocuments().size(), 1u) << "the report was opened a second time";
  ASSERT_EQ(tarsel_client::ProcessLog().size(), 1u);
  EXPECT_EQ(tarsel_client::ProcessLog()[0].Process, "TextEdit:MoveCursorToTopOfDocument");
  EXPECT_EQ(std::string(tarsel_client::CurrentDocument()->GetFileName()), path);
}

// An empty path must return without opening a document or changing the current one.
TEST_F(OpenReport, NothingForAnEmptyPath) {
  OpenReportInHost("");
  EXPECT_TRUE(tarsel_client::ShownDocuments().empty());
  EXPECT_EQ(tarsel_client::CurrentDocument(), nullptr);
}

}  // namespace
