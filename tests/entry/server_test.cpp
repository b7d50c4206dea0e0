// The server module and its commands, run as the client runs them: through
// ServerFactory and the command launcher, with the client and editor
// stand-ins in the test program and the batch presenter playing the person.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientapi/client.h"
#include "clientapi/client_binding.h"
#include "entry/exports.h"
#include "entry/module_state.h"
#include "entry/server_module.h"
#include "host/client/tarsel_client.h"
#include "host/korvex/inspect.h"
#include "host/korvex/korvex.h"
#include "maxwriter/max_builder.h"
#include "pcbmodel/groups.h"
#include "pcbmodel/layers.h"
#include "pcbmodel/objects.h"
#include "pcbmodel/pcbapi_binding.h"
#include "platform/batch_presenter.h"
#include "translate/translator.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The two names differ in the case of "OrCad" and "Orcad". Commands are matched without case, but
// CommandNames returns these exact spellings.
constexpr const char LayoutCommand[] = "LoadOrCadPCBLayoutFile";
constexpr const char LibraryCommand[] = "LoadOrcadPCBLibrary";
// Ends at "Path=" so that a test can append the path it expects and compare the whole parameter
// string of the dialog run.
constexpr const char LayoutDialog[] =
    "Dialog=FileOpenSave|Mode=0|Prompt=Orcad Layout File|DocumentType=All|"
    "FileType1=Orcad Max Layout File (*.max)|FileType2=All Files (*.*)|Path=";
constexpr const char LibraryDialog[] =
    "Dialog=FileOpenSave|Mode=0|Prompt=Orcad Library File|DocumentType=All|"
    "FileType1=Orcad Max Library File (*.llb)|FileType2=All Files (*.*)|Path=";

// Gives each test a fresh client, a bound module made by ServerFactory, and scripted answers for
// the dialogs. Some tests call TearDown and SetUp themselves between cases, so the pair must stay
// repeatable.
class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::make_unique<fixture::TempDir>();
    // Anything looked up under the user's configuration folder now resolves inside the temporary
    // folder, which keeps personal settings out of the tests.
    setenv("XDG_CONFIG_HOME", dir->Path().c_str(), 1);
    // The client is reset and both interfaces are bound before the factory runs, so the new module
    // starts from a known state.
    tarsel_client::Reset();
    BindClientApi();
    BindPcbApi();
    presenter = std::make_unique<platform::BatchPresenter>();
    presenter->SetMessageStream(nullptr);
    // A dialog without a scripted answer is cancelled. The two captions below are the exceptions:
    // they are confirmed with ButtonOK, which lets an import run to its end.
    presenter->SetFallback(platform::Fallback::Cancel);
    presenter->SetFallback("OrCAD Layout Importer", platform::UserAction::MakeClick("ButtonOK"));
    presenter->SetFallback("Orcad Translator", platform::UserAction::MakeClick("ButtonOK"));
    platform::SetPresenter(presenter.get());
    ServerFactory(&server, tarsel_client::TheClient());
    ASSERT_NE(server, nullptr);
  }
  void TearDown() override {
    // The module goes first, while the presenter, the client and the documents still exist. Tests
    // that release it themselves set server to null, so that it is not released twice here.
    if (server) server->Release();
    platform::SetPresenter(nullptr);
    tarsel_client::Reset();
    korvex::CloseAllDocuments();
  }

  // A board holding one free text "HELLO".
  std::string WriteBoard(const std::string& name) {
    fixture::MaxFileBuilder b;
    // A length of 50 in this file is 0.05 inch, since one unit is 1/1000 inch.
    b.Start({.inchFactor = 1.0 / 1000}).NamedLayer("TOP");
    b.Text({.text = "HELLO", .height = 50});
    b.EndOfFile();
    return b.WriteTo(dir->File(name));
  }
  // A library of one footprint "FP" with one pad.
  std::string WriteLibrary(const std::string& name) {
    fixture::MaxFileBuilder b;
    b.Start({.inchFactor = 1.0 / 1000}).NamedLayer("TOP");
    b.ThruCode({.layers = {{0, {.left = 10, .below = 10, .right = 10, .above = 10, .shape = 1}}}});
    // The inner braces give one pad with every field at its default.
    b.Names({"FP", "1"}).Footprint({.pads = {{}}});
    b.EndOfFile();
    return b.WriteTo(dir->File(name));
  }

  // The result says whether the command name was found, not whether anything was imported: a
  // cancelled dialog and a failed document creation still give true.
  bool Launch(const std::string& command, const std::string& parameters) {
    return server->GetCommandLauncher()->LaunchCommand(command.c_str(), parameters.c_str(), nullptr) != 0;
  }

  // Picks out the open documents of one kind, "PCB" for boards and "PCBLIB" for libraries. The
  // pointers are borrowed from the client and are not released here.
  static std::vector<tarsel::IServerDocument*> Documents(const std::string& kind) {
    std::vector<tarsel::IServerDocument*> found;
    for (auto* d : tarsel_client::OpenDocuments())
      if (d->GetKind() == kind) found.push_back(d);
    return found;
  }
  static std::vector<std::string> BoardTexts(tarsel::IServerDocument* d) {
    std::vector<std::string> texts;
    ForEachHostObject(korvex::BoardHandleOf(tarsel_client::EditorDocumentOf(d)), TextObject, [&](tarsel::Handle h) {
      TPcbText t(h);
      // The wrapper is made from a bare handle, so its fields are read from the host before Text
      // is used.
      t.Synchronise(SyncRead);
      texts.push_back(t.Text.Str());
      return true;
    });
    return texts;
  }
  // Lists the pattern name of each component in the library, in the order the host gives them.
  static std::vector<std::string> LibraryPatterns(tarsel::IServerDocument* d) {
    std::vector<std::string> names;
    for (tarsel::Handle h : korvex::LibraryComponentsOf(tarsel_client::EditorDocumentOf(d))) {
      TPcbComponent c(h);
      c.Synchronise(SyncRead);
      names.push_back(c.Pattern.Str());
    }
    return names;
  }
  // The client logs every process it runs. Keeping only the common dialog shows whether the user
  // was asked, and with which parameters.
  static std::vector<std::string> DialogRuns() {
    std::vector<std::string> runs;
    for (const auto& p : tarsel_client::ProcessLog())
      if (p.Process == "Client:RunCommonDialog") runs.push_back(p.Parameters);
    return runs;
  }
  // The board import of a file ran into a new PCB document of that name.
  void ExpectBoardImported(const std::string& file) {
    auto boards = Documents("PCB");
    // A failed ASSERT leaves only this helper, and the calling test goes on. It also protects the
    // boards[0] accesses that follow.
    ASSERT_EQ(boards.size(), 1u);
    EXPECT_EQ(boards[0]->GetFileName(), file);
    EXPECT_THAT(BoardTexts(boards[0]), ::testing::Contains("HELLO"));
    // After an import TargetBoard still points at the board that was filled, while TargetDocument
    // has been cleared.
    EXPECT_EQ(TargetBoard, korvex::BoardHandleOf(tarsel_client::EditorDocumentOf(boards[0])));
    EXPECT_EQ(TargetDocument, nullptr);
  }

  // The folder is declared before the presenter and so is destroyed after it.
  std::unique_ptr<fixture::TempDir> dir;
  std::unique_ptr<platform::BatchPresenter> presenter;
  // Holds the one reference that the factory hands out; TearDown gives it back.
  tarsel::IServerModule* server = nullptr;
};

// Covers the extension and the parameter name together. In "Other=1| FILENAME =" followed by the
// path, the unrelated entry is passed over, and the spaces and capitals of the key do not matter.
TEST_F(ServerTest, FileNameEndingInMaxOfAnyCaseImportsWithoutTheDialog) {
  struct Case {
    const char* file;
    const char* parameter;
  } cases[] = {{"B.max", "FileName"}, {"C.MAX", "filename"}, {"d.Max", " FILENAME "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // Starts each case with no open documents, because the check below expects exactly one board.
    TearDown();
    SetUp();
    const std::string file = WriteBoard(c.file);
    EXPECT_TRUE(Launch(LayoutCommand, "Other=1|" + std::string(c.parameter) + "=" + file));
    EXPECT_THAT(DialogRuns(), IsEmpty());
    ExpectBoardImported(file);
  }
}

TEST_F(ServerTest, LibraryCommandImportsIntoANewLibraryDocument) {
  const std::string file = WriteLibrary("PARTS.llb");
  ASSERT_TRUE(Launch(LibraryCommand, "FileName=" + file));
  EXPECT_THAT(DialogRuns(), IsEmpty());
  // A library import must not leave a board document behind as well.
  EXPECT_THAT(Documents("PCB"), IsEmpty());
  auto libraries = Documents("PCBLIB");
  ASSERT_EQ(libraries.size(), 1u);
  EXPECT_EQ(libraries[0]->GetFileName(), file);
  EXPECT_THAT(LibraryPatterns(libraries[0]), ElementsAre("FP"));
  EXPECT_EQ(TargetBoard, korvex::BoardHandleOf(tarsel_client::EditorDocumentOf(libraries[0])));
  EXPECT_EQ(TargetDocument, nullptr);
}

// Each command takes only its own extension, and only at the very end of the name: the layout
// command asks about "board.llb", and the library command asks about "parts.llb.bak" although it
// contains ".llb".
TEST_F(ServerTest, OtherExtensionsOpenTheDialogWithThatPath) {
  struct Case {
    const char* command;
    const char* dialog;
    const char* given;  // a file name the command does not take as it is
  } cases[] = {{LayoutCommand, LayoutDialog, "notes.txt"},
               {LayoutCommand, LayoutDialog, "board.llb"},
               {LibraryCommand, LibraryDialog, "parts.max"},
               {LibraryCommand, LibraryDialog, "parts.llb.bak"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    TearDown();
    SetUp();
    const std::string given = dir->File(c.given);
    // An empty optional stands for the person pressing Cancel.
    presenter->QueueFileAnswer(std::nullopt);
    Launch(c.command, "FileName=" + given);
    EXPECT_THAT(DialogRuns(), ElementsAre(c.dialog + given));
    ASSERT_EQ(presenter->FileRequests().size(), 1u);
    // The path has to reach the dialog request itself, not just the logged parameter string.
    EXPECT_EQ(presenter->FileRequests()[0].Path, given);
    EXPECT_THAT(tarsel_client::OpenDocuments(), IsEmpty());  // cancelled, and no such file
  }
}

TEST_F(ServerTest, TheDialogsChoiceIsImported) {
  const std::string chosen = WriteBoard("CHOSEN.MAX");
  presenter->QueueFileAnswer(chosen);
  // With no parameters there is no file name to test, so the command goes straight to the dialog.
  ASSERT_TRUE(Launch(LayoutCommand, ""));
  ASSERT_EQ(DialogRuns().size(), 1u);
  EXPECT_EQ(presenter->FileRequests()[0].Prompt, "Orcad Layout File");
  // The FileType1 and FileType2 entries of the parameter string arrive as separate filters, in
  // order.
  EXPECT_THAT(presenter->FileRequests()[0].Filters, ElementsAre("Orcad Max Layout File (*.max)", "All Files (*.*)"));
  ExpectBoardImported(chosen);
}

TEST_F(ServerTest, CancelledDialogImportsTheGivenFileWhenItExists) {
  // A design under a name the command does not take as it is.
  const std::string given = WriteBoard("design.txt");
  presenter->QueueFileAnswer(std::nullopt);
  // After a cancel the command falls back to the path it was given, whatever its extension,
  // provided that the file exists. This is the counterpart of the test with a missing file.
  ASSERT_TRUE(Launch(LayoutCommand, "FileName=" + given));
  EXPECT_EQ(DialogRuns().size(), 1u);
  ExpectBoardImported(given);
}

TEST_F(ServerTest, AReplyWithoutAPathIsACancel) {
  const std::string given = WriteBoard("design.txt");
  // The reply claims success but carries no path, so the command takes the same fallback as after
  // a real cancel.
  presenter->QueueFileAnswer(std::string());  // "Result=True|Path="
  ASSERT_TRUE(Launch(LayoutCommand, "FileName=" + given));
  EXPECT_EQ(DialogRuns().size(), 1u);
  ExpectBoardImported(given);
}

// The client given to the factory is the one the whole module uses, also
// when the module bound no client of its own at load.
TEST_F(ServerTest, TheFactorysClientIsTheModulesClient) {
  server->Release();
  // Cleared at once, so that TearDown does not release a freed module if an assertion below ends
  // the test early.
  server = nullptr;
  ResetClientApiToDefaults();
  BindPcbApi();
  // Confirms the starting point: no client is bound, so the one seen later can have come only from
  // the factory.
  ASSERT_EQ(Client(), nullptr);
  ServerFactory(&server, tarsel_client::TheClient());
  ASSERT_NE(server, nullptr);
  EXPECT_EQ(Client(), tarsel_client::TheClient());
  const std::string chosen = WriteBoard("CHOSEN.MAX");
  presenter->QueueFileAnswer(chosen);
  ASSERT_TRUE(Launch(LayoutCommand, ""));
  EXPECT_EQ(DialogRuns().size(), 1u) << "the file dialog through the factory's client";
  EXPECT_EQ(Documents("PCB").size(), 1u);
}

TEST_F(ServerTest, CancelledDialogWithoutAFileDoesNothing) {
  presenter->QueueFileAnswer(std::nullopt);
  // The launch succeeds because the command is known, yet the given path does not exist. It ends
  // quietly: no document, no message, and TargetBoard left null.
  ASSERT_TRUE(Launch(LibraryCommand, "FileName=" + dir->File("missing.txt")));
  EXPECT_EQ(DialogRuns().size(), 1u);
  EXPECT_THAT(tarsel_client::OpenDocuments(), IsEmpty());
  EXPECT_THAT(presenter->Messages(), IsEmpty());
  EXPECT_EQ(TargetBoard, nullptr);
}

TEST_F(ServerTest, CommandNamesMatchWithoutCase) {
  const std::string file = WriteLibrary("P.LLB");
  EXPECT_TRUE(Launch("LOADORCADPCBLIBRARY", "FileName=" + file));
  ASSERT_EQ(Documents("PCBLIB").size(), 1u);
  // One extra letter is enough to miss, so the whole name is compared and not a prefix.
  EXPECT_FALSE(Launch("LoadOrcadPCBLibraryX", "FileName=" + file));
  EXPECT_FALSE(Launch("", ""));
  // A null name is refused like an unknown one. The count below shows that none of the refused
  // launches imported anything.
  EXPECT_EQ(server->GetCommandLauncher()->LaunchCommand(nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(Documents("PCBLIB").size(), 1u);
}

TEST_F(ServerTest, FailedDocumentCreationShowsItsMessageAndImportsNothing) {
  struct Case {
    const char* command;
    const char* file;
    const char* message;
  } cases[] = {{LayoutCommand, "B.MAX", "Could not create new file\rShutdown server and try again"},
               {LibraryCommand, "L.LLB", "Could not create new library\rShutdown server and try again"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    TearDown();
    SetUp();
    // The command is turned into a std::string so that the text is compared and not the pointers.
    const std::string file = std::string(c.command) == LayoutCommand ? WriteBoard(c.file) : WriteLibrary(c.file);
    // Set after the input file is written and before the launch, so the failure can come only from
    // creating the document.
    tarsel_client::SetDocumentCreationFails(true);
    EXPECT_TRUE(Launch(c.command, "FileName=" + file));
    ASSERT_EQ(presenter->Messages().size(), 1u);
    // The caption and text are compared exactly, including the \r that separates the two lines of
    // the message.
    EXPECT_EQ(presenter->Messages()[0].Caption, "Selvane Error");
    EXPECT_EQ(presenter->Messages()[0].Text, c.message);
    EXPECT_THAT(tarsel_client::OpenDocuments(), IsEmpty());
    for (const auto& line : presenter->Log())  // neither the translate nor the result dialog
      EXPECT_EQ(line.find("OrCAD Layout Importer"), std::string::npos) << line;
    EXPECT_EQ(TargetDocument, nullptr);
    EXPECT_EQ(TargetBoard, nullptr);
  }
}

TEST_F(ServerTest, CommandStateIsPresetForEveryName) {
  for (const char* name : {LayoutCommand, "unknown", ""}) {
    SCOPED_TRACE(name);
    // The starting value 5 is none of the expected results, so an output that the call leaves
    // untouched shows up as a failure.
    int32_t enabled = 5, checked = 5, visible = 5;
    tarsel::Bool8 caption = 5, image = 5;
    server->GetCommandLauncher()->GetCommandState(name, "", nullptr, &enabled, &checked, &visible, &caption, &image);
    // Enabled and visible are preset to -1 and the rest to 0, even for names that no command has.
    EXPECT_EQ(enabled, -1);
    EXPECT_EQ(checked, 0);
    EXPECT_EQ(visible, -1);
    EXPECT_EQ(caption, 0);
    EXPECT_EQ(image, 0);
  }
}

TEST_F(ServerTest, ModuleDescribesItself) {
  EXPECT_STREQ(server->GetName(), "OrcadLayoutImporter");
  EXPECT_EQ(server->GetClient(), tarsel_client::TheClient());
  EXPECT_EQ(server->GetDocumentCount(), 0);
  EXPECT_EQ(server->GetDocument(0), nullptr);
  EXPECT_EQ(server->GetExtraCount(), 0);
  EXPECT_EQ(server->GetExtra(0), nullptr);
  EXPECT_EQ(server->Reserved(), 0);
  EXPECT_NE(server->GetModuleHandle(), nullptr);
  // A pointer value that is never followed. It shows that CreateServerDocument writes null to its
  // output and does not merely leave it alone.
  tarsel::IServerDocument* document = reinterpret_cast<tarsel::IServerDocument*>(1);
  server->CreateServerDocument(&document, "PCB", "x");
  EXPECT_EQ(document, nullptr);
  EXPECT_EQ(server->GetDocumentCount(), 0);
  // These two calls have no result to compare; they only have to return, the second one with a
  // null notification.
  server->Idle();
  server->ReceiveNotification(nullptr);

  auto& launcher = static_cast<TServerModule*>(server)->Launcher();
  // The order is the sorted one: ignoring case, both names agree up to "loadorcadpcbl", and then
  // the "a" of layout comes before the "i" of library.
  EXPECT_THAT(launcher.CommandNames(), ElementsAre(LayoutCommand, LibraryCommand));
  EXPECT_EQ(ServerModule, static_cast<TServerModule*>(server));

  void* object = nullptr;
  // The launcher is not reference counted, so this query adds nothing to release. That is why the
  // Release after the next query returns 1, the factory's own reference.
  ASSERT_EQ(server->QueryInterface(tarsel::IID_ICommandLauncher, &object), tarsel::ResultOk);
  EXPECT_EQ(object, server->GetCommandLauncher());
  ASSERT_EQ(server->QueryInterface(tarsel::IID_IServerModule, &object), tarsel::ResultOk);
  EXPECT_EQ(object, server);
  EXPECT_EQ(server->Release(), 1);  // the reference the query added
  // A failed query must also clear the output, which still holds the module's pointer from the
  // query before.
  EXPECT_EQ(server->QueryInterface(tarsel::IID_IProcessLauncher, &object), tarsel::ResultNoInterface);
  EXPECT_EQ(object, nullptr);

  // The last release frees the module.
  EXPECT_EQ(server->Release(), 0);
  // The reference is gone, so TearDown must find null here and skip its own Release.
  server = nullptr;
  EXPECT_EQ(ServerModule, nullptr);
}

TEST_F(ServerTest, ProcessControlCounts) {
  tarsel::IProcessControl* control = server->GetProcessControl();
  EXPECT_EQ(control->GetCount(), 0);
  control->Increment();
  control->Increment();
  EXPECT_EQ(control->GetCount(), 2);
  control->Decrement();
  EXPECT_EQ(control->GetCount(), 1);
  control->SetCount(-4);
  // The count is not held at zero: from -4 it goes on to -5.
  control->Decrement();
  EXPECT_EQ(control->GetCount(), -5);
  // Neither the launcher nor the process control is reference counted.
  EXPECT_EQ(control->AddRef(), 0);
  EXPECT_EQ(control->Release(), 0);
  EXPECT_EQ(server->GetCommandLauncher()->AddRef(), 0);
  EXPECT_EQ(server->GetCommandLauncher()->Release(), 0);
  // Confirms that AddRef and Release on the process control did not touch the count that Increment
  // and Decrement work on.
  EXPECT_EQ(control->GetCount(), -5);
}

TEST_F(ServerTest, FactoryWithoutAnOutputDoesNothing) {
  ServerFactory(nullptr, tarsel_client::TheClient());
  // With nowhere to store a result, the factory must leave the global pointing at the fixture's
  // module and not replace it.
  EXPECT_EQ(ServerModule, static_cast<TServerModule*>(server));
}

// --- the launcher on its own -------------------------------------------------

std::vector<std::string> Calls;

// Appends to the shared Calls list. The parameters go straight into a string, so the launcher has
// to pass non-null text; a launch with null parameters is recorded as "run:".
void Handler(tarsel::IInterface*, const char* parameters) { Calls.push_back(std::string("run:") + parameters); }
void Other(tarsel::IInterface*, const char*) { Calls.push_back("other"); }
// Records the values it receives before changing two of them, so the test can see both the presets
// and the effect of the procedure. The visible and caption outputs are left alone.
void State(tarsel::IInterface*, const char*, int32_t* enabled, int32_t* checked, int32_t*, tarsel::Bool8*,
           tarsel::Bool8* image) {
  Calls.push_back("state:" + std::to_string(*enabled) + "," + std::to_string(*checked));
  *enabled = 0;
  *image = 1;
}

TEST(CommandLauncher, SortedCaseInsensitiveAndFirstRegistrationStays) {
  // The list is global, so entries from earlier use are dropped first.
  Calls.clear();
  TCommandLauncher launcher;
  EXPECT_TRUE(launcher.RegisterCommand("Gamma", Handler));
  EXPECT_TRUE(launcher.RegisterCommand("alpha", Handler, State));
  EXPECT_TRUE(launcher.RegisterCommand("Beta", Handler));
  // A name that differs only in case counts as a duplicate. It is refused, and the first handler
  // stays: the later "AlPhA" launch records "run:X=1" and not "other".
  EXPECT_FALSE(launcher.RegisterCommand("ALPHA", Other));
  EXPECT_FALSE(launcher.RegisterCommand("gamma", Other));
  // Plain byte order would put "Beta" and "Gamma" before "alpha", because capitals sort first.
  // Names keep the spelling they were registered with.
  EXPECT_THAT(launcher.CommandNames(), ElementsAre("alpha", "Beta", "Gamma"));

  EXPECT_EQ(launcher.LaunchCommand("AlPhA", "X=1", nullptr), 1);
  EXPECT_EQ(launcher.LaunchCommand("GAMMA", nullptr, nullptr), 1);
  // The start of a registered name is not a match.
  EXPECT_EQ(launcher.LaunchCommand("alph", "", nullptr), 0);
  EXPECT_THAT(Calls, ElementsAre("run:X=1", "run:"));

  int32_t enabled = 9, checked = 9, visible = 9;
  tarsel::Bool8 caption = 9, image = 9;
  launcher.GetCommandState("ALPHA", "", nullptr, &enabled, &checked, &visible, &caption, &image);
  EXPECT_EQ(Calls.back(), "state:-1,0");  // preset before the state procedure runs
  // The state procedure has the last word: it turns the preset -1 into 0, while visible keeps its
  // preset because the procedure does not write it.
  EXPECT_EQ(enabled, 0);
  EXPECT_EQ(visible, -1);
  EXPECT_EQ(image, 1);
}

}  // namespace
