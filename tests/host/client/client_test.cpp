/*
 * Exercises the client that the importer talks to, through its IClient and IProcessLauncher
 * interfaces: documents are created, found, opened and made current, and processes are launched by
 * name with a text buffer that carries parameters in and the reply out. The client's state lives
 * outside the fixture, so the fixture resets it before and after each test. A scripted presenter
 * stands in for the user: a test sets its answer first, launches a file dialog, then reads the
 * recorded requests. Results are checked both through the interfaces and in the editor's own
 * documents.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/client/tarsel_client.h"
#include "host/korvex/korvex.h"
#include "platform/presenter.h"
#include "support/document_json.h"
#include "tarsel/clientapi.h"

namespace {

struct ScriptedPresenter final : platform::Presenter {
  // Answers a form with 2, the value of mrCancel, without showing anything.
  int ShowModal(platform::Form&) override { return 2; }
  void ShowMessage(const std::string&, const std::string&, platform::MessageKind) override {}
  bool ChooseFile(const platform::FileDialogRequest& request, std::string& path) override {
    // Recorded before the answer is decided, so a refused dialog counts as a request too. On
    // refusal path is left as it came.
    Requests.push_back(request);
    if (!Accept) return false;
    path = Chosen;
    return true;
  }
  bool Accept = true;
  std::string Chosen;
  std::vector<platform::FileDialogRequest> Requests;
};

class ClientStandIn : public ::testing::Test {
 protected:
  void SetUp() override {
    tarsel_client::Reset();
    // The client side keeps a pointer to a fixture member, so TearDown has to withdraw it before
    // the fixture is destroyed.
    platform::SetPresenter(&presenter);
    client = tarsel_client::TheClient();
    void* object = nullptr;
    // A fatal failure here makes the test body be skipped, so launcher is never used while null.
    ASSERT_EQ(client->QueryInterface(tarsel::IID_IProcessLauncher, &object), tarsel::ResultOk);
    launcher = static_cast<tarsel::IProcessLauncher*>(object);
  }
  void TearDown() override {
    platform::SetPresenter(nullptr);
    tarsel_client::Reset();
  }
  // Runs a process with a buffer of size bytes followed by guard bytes.
  std::string Launch(const std::string& process, const std::string& parameters, int size, int32_t* ran = nullptr) {
    // The launcher is told only size; the 16 marks behind it reveal a write beyond that.
    std::vector<char> buffer(static_cast<size_t>(size) + 16, '#');
    // Copies the terminator when it fits. Otherwise the text is cut at size and left unterminated,
    // which is how a test hands over a buffer without an end: 19 characters with size 11 give 11
    // characters and no zero.
    std::memcpy(buffer.data(), parameters.c_str(), std::min(parameters.size() + 1, static_cast<size_t>(size)));
    int32_t answer = launcher->LaunchProcess(process.c_str(), buffer.data(), size, nullptr);
    if (ran) *ran = answer;
    for (size_t i = static_cast<size_t>(size); i < buffer.size(); ++i)
      EXPECT_EQ(buffer[i], '#') << "written past the buffer at " << i << " by " << process;
    // Searches only the size bytes the launcher was given, since the guard bytes hold no zero
    // either.
    const char* end = static_cast<const char*>(std::memchr(buffer.data(), 0, size));
    // Parameters that filled the buffer had no terminator to begin with, so only shorter ones
    // oblige the launcher to leave one. Without a terminator the result is an empty string.
    if (parameters.size() < static_cast<size_t>(size)) {
      EXPECT_NE(end, nullptr) << "the reply is not terminated inside the buffer";
    }
    return end ? std::string(static_cast<const char*>(buffer.data()), end) : std::string();
  }

  ScriptedPresenter presenter;
  tarsel::IClient* client = nullptr;
  tarsel::IProcessLauncher* launcher = nullptr;
};

TEST_F(ClientStandIn, OffersWindowsAndTheTwoServers) {
  EXPECT_NE(client->GetMainWindowHandle(), nullptr);
  EXPECT_NE(client->GetParentWindowHandle(), nullptr);
  EXPECT_TRUE(client->IsServerAvailable("PCB"));
  EXPECT_TRUE(client->IsServerAvailable("TextEdit"));
  // Server names are matched without regard to case.
  EXPECT_TRUE(client->IsServerAvailable("pcb"));
  EXPECT_FALSE(client->IsServerAvailable("SCH"));
  EXPECT_FALSE(client->IsServerAvailable(nullptr));
  // Starts as a non-null pointer, so the null check below proves that a refused interface clears
  // the output.
  void* object = this;
  EXPECT_EQ(client->QueryInterface(tarsel::IID_IServerModule, &object), tarsel::ResultNoInterface);
  EXPECT_EQ(object, nullptr);
}

struct CreationCase {
  const char* Kind;
  const char* SubKind;
  korvex::DocumentKind Expected;
};

class DocumentCreation : public ClientStandIn, public ::testing::WithParamInterface<CreationCase> {};

TEST_P(DocumentCreation, MakesTheEditorDocumentOfTheKinds) {
  const CreationCase& c = GetParam();
  tarsel::IServerDocument* document = client->CreateNewDocument(c.Kind, c.SubKind, "/d/BOARD.MAX");
  ASSERT_NE(document, nullptr);
  ASSERT_NE(document->GetDocumentHandle(), nullptr);
  // The client's document wraps one of the editor; the checks below compare the two sides of the
  // pair.
  korvex::Document* editor = tarsel_client::EditorDocumentOf(document);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(korvex::KindOf(editor), c.Expected);
  EXPECT_EQ(korvex::FileNameOf(editor), "/d/BOARD.MAX");
  EXPECT_STREQ(document->GetFileName(), "/d/BOARD.MAX");
  EXPECT_STREQ(document->GetServerName(), "PCB");

  // One call has to move both notions of the current document, the editor's and the client's.
  client->MakeDocumentCurrent(document);
  EXPECT_EQ(korvex::CurrentDocument(), editor);
  EXPECT_EQ(tarsel_client::CurrentDocument(), document);
}

// The first two cases differ only in the sub-kind, which therefore decides between board and
// library when the kind is "PCB".
INSTANTIATE_TEST_SUITE_P(Kinds, DocumentCreation,
                         ::testing::Values(CreationCase{"PCB", "PCB", korvex::DocumentKind::Board},
                                           CreationCase{"PCB", "PCBLib", korvex::DocumentKind::Library},
                                           CreationCase{"PCBLib", "PCBLib", korvex::DocumentKind::Library}));

// Failure is signalled by a null handle on a document that is itself not null, so a caller must
// test the handle and not just the pointer.
TEST_F(ClientStandIn, AFailedCreationGivesADocumentWithoutHandle) {
  tarsel::IServerDocument* unknown = client->CreateNewDocument("SCH", "SCH", "x.SchDoc");
  ASSERT_NE(unknown, nullptr);
  EXPECT_EQ(unknown->GetDocumentHandle(), nullptr);

  tarsel_client::SetDocumentCreationFails(true);
  tarsel::IServerDocument* failed = client->CreateNewDocument("PCB", "PCB", "/d/BOARD.MAX");
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(failed->GetDocumentHandle(), nullptr);
  // Neither the unknown kind nor the forced failure may leave an entry among the open documents.
  EXPECT_TRUE(tarsel_client::OpenDocuments().empty());
  // A document that failed never becomes current.
  client->MakeDocumentCurrent(failed);
  EXPECT_EQ(tarsel_client::CurrentDocument(), nullptr);
}

TEST_F(ClientStandIn, FindsOpenDocumentsByPathInAnyCase) {
  tarsel::IServerDocument* board = client->CreateNewDocument("PCB", "PCB", "/d/Board.MAX");
  EXPECT_EQ(client->FindOpenDocument("/D/BOARD.max"), board);
  EXPECT_EQ(client->FindOpenDocument("/d/Other.MAX"), nullptr);
  EXPECT_EQ(client->FindOpenDocument(nullptr), nullptr);
}

struct KindCase {
  const char* Path;
  const char* Kind;
};

class DocumentKinds : public ClientStandIn, public ::testing::WithParamInterface<KindCase> {};

TEST_P(DocumentKinds, FollowTheExtension) {
  char kind[tarsel::ClientBufferSize];
  // Filled with a letter so that an expected empty kind passes only if a terminator was really
  // written.
  std::memset(kind, 'k', sizeof kind);
  client->GetDocumentKindFromPath(GetParam().Path, kind);
  EXPECT_STREQ(kind, GetParam().Kind) << GetParam().Path;
}

// The extension is compared in any case. In "a.rpt/noext" the dot belongs to the folder, so the
// path has no extension and gets an empty kind, as an unknown extension does.
INSTANTIATE_TEST_SUITE_P(Extensions, DocumentKinds,
                         ::testing::Values(KindCase{"/r/BOARD.rpt", "TEXT"}, KindCase{"notes.TXT", "TEXT"},
                                           KindCase{"a.PcbDoc", "PCB"}, KindCase{"/x/B.MAX", "PCB"},
                                           KindCase{"b.max", "PCB"}, KindCase{"lib.PcbLib", "PCBLIB"},
                                           KindCase{"lib.llb", "PCBLIB"}, KindCase{"a.rpt/noext", ""},
                                           KindCase{"image.png", ""}));

TEST_F(ClientStandIn, OpeningATextDocumentShowsIt) {
  std::vector<std::string> viewed;
  tarsel_client::SetTextDocumentViewer([&](const std::string& path) { viewed.push_back(path); });
  tarsel::IServerDocument* report = client->OpenDocument("TEXT", "/r/BOARD.rpt");
  ASSERT_NE(report, nullptr);
  EXPECT_NE(report->GetDocumentHandle(), nullptr);
  EXPECT_STREQ(report->GetServerName(), "TextEdit");
  EXPECT_EQ(viewed, std::vector<std::string>{"/r/BOARD.rpt"});
  EXPECT_EQ(tarsel_client::ShownDocuments(), viewed);
  // Open already: found, the same document, not shown twice.
  EXPECT_EQ(client->FindOpenDocument("/R/board.RPT"), report);
  EXPECT_EQ(client->OpenDocument("TEXT", "/r/BOARD.rpt"), report);
  EXPECT_EQ(viewed.size(), 1u);
  // The editor reads no files.
  EXPECT_EQ(client->OpenDocument("PCB", "/r/BOARD.MAX"), nullptr);
}

// The folder is read from the file name of the current view's owner document. Without an output
// path that is the current document's full path; with one it is the output path's folder including
// the last slash, or empty when the path names no folder.
TEST_F(ClientStandIn, TheReportFolderIsThatOfTheOutputDocument) {
  tarsel::IServerDocument* board = client->CreateNewDocument("PCB", "PCB", "/designs/B.MAX");
  client->MakeDocumentCurrent(board);
  // Uses EXPECT because ASSERT cannot leave a lambda that returns a value; the null tests keep it
  // from crashing after a failed expectation.
  auto reported = [&] {
    tarsel::IServerView* view = client->GetCurrentView();
    EXPECT_NE(view, nullptr);
    tarsel::IServerDocument* owner = view ? view->GetOwnerDocument() : nullptr;
    EXPECT_NE(owner, nullptr);
    return owner ? std::string(owner->GetFileName()) : std::string();
  };
  EXPECT_EQ(reported(), "/designs/B.MAX");
  // The board is still current here, so the output path takes precedence over it.
  tarsel_client::SetOutputDocumentPath("/out/B.PcbDoc.json");
  EXPECT_EQ(reported(), "/out/");
  tarsel_client::SetOutputDocumentPath("B.PcbDoc.json");
  EXPECT_EQ(reported(), "");
  // Even with no document and no output path there is a view with an owner, whose name is empty.
  tarsel_client::Reset();
  EXPECT_EQ(reported(), "");
}

TEST_F(ClientStandIn, TheCommonDialogAsksThePresenter) {
  presenter.Chosen = "/picked/BOARD.MAX";
  // Parameters are Name=value parts joined by '|'. FileType1 and FileType2 become the filters in
  // that order, and Mode=0 asks for opening, not saving.
  std::string reply = Launch("Client:RunCommonDialog",
                             "Dialog=FileOpenSave|Mode=0|Prompt=Orcad Layout File|DocumentType=All|"
                             "FileType1=Orcad Max Layout File (*.max)|FileType2=All Files (*.*)|"
                             "Path=/start/OLD.MAX",
                             4096);
  EXPECT_EQ(reply, "Result=True|Path=/picked/BOARD.MAX");
  ASSERT_EQ(presenter.Requests.size(), 1u);
  const platform::FileDialogRequest& request = presenter.Requests[0];
  EXPECT_EQ(request.Prompt, "Orcad Layout File");
  EXPECT_EQ(request.Filters, (std::vector<std::string>{"Orcad Max Layout File (*.max)", "All Files (*.*)"}));
  EXPECT_EQ(request.Path, "/start/OLD.MAX");
  EXPECT_FALSE(request.Save);

  presenter.Accept = false;
  EXPECT_EQ(Launch("Client:RunCommonDialog", "Dialog=FileOpenSave|Mode=0|Path=", 4096), "Result=False");

  // Starts at 1 so that the 0 for an unsupported dialog must come from the launcher.
  int32_t ran = 1;
  Launch("Client:RunCommonDialog", "Dialog=Colour", 64, &ran);
  EXPECT_EQ(ran, 0);

  // The launch that answered 0 is logged as well, so the refused dialog is entry 1 of three.
  ASSERT_EQ(tarsel_client::ProcessLog().size(), 3u);
  EXPECT_EQ(tarsel_client::ProcessLog()[1].Reply, "Result=False");
}

TEST_F(ClientStandIn, AChosenPathThatDoesNotFitIsNoAnswer) {
  // The path has 105 characters and "Result=True|Path=" another 17, far more than 64. The reply
  // turns into a refusal instead of naming a shortened path.
  presenter.Chosen = "/" + std::string(100, 'p') + ".MAX";
  EXPECT_EQ(Launch("Client:RunCommonDialog", "Dialog=FileOpenSave|Mode=0", 64), "Result=False");
  // Size 20 holds the 19 parameter characters and their terminator exactly.
  EXPECT_EQ(Launch("Client:RunCommonDialog", "Dialog=FileOpenSave", 20), "Result=False");
}

TEST_F(ClientStandIn, ParametersAreReadOnlyInsideTheBuffer) {
  // Unterminated: the launcher sees "Dialog=File", which is no file dialog.
  int32_t ran = 1;
  Launch("Client:RunCommonDialog", "Dialog=FileOpenSave", 11, &ran);
  EXPECT_EQ(ran, 0);
  ASSERT_EQ(tarsel_client::ProcessLog().size(), 1u);
  // The log keeps the 11 characters that were inside the buffer, not the full text the test
  // started from.
  EXPECT_EQ(tarsel_client::ProcessLog()[0].Parameters, "Dialog=File");
  EXPECT_TRUE(presenter.Requests.empty());
}

TEST_F(ClientStandIn, TextEditAndUnknownProcesses) {
  int32_t ran = 0;
  Launch("TextEdit:MoveCursorToTopOfDocument", "", 16, &ran);
  EXPECT_EQ(ran, 1);
  // A known server with an unknown process and an unknown server both answer 0.
  Launch("TextEdit:Format", "", 16, &ran);
  EXPECT_EQ(ran, 0);
  Launch("Sch:Zoom", "", 16, &ran);
  EXPECT_EQ(ran, 0);
  // No buffer at all.
  EXPECT_EQ(launcher->LaunchProcess("TextEdit:MoveCursorToTopOfDocument", nullptr, 0, nullptr), 1);
  const auto& log = tarsel_client::ProcessLog();
  // All four launches are logged, whether they ran or not.
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0].Process, "TextEdit:MoveCursorToTopOfDocument");
  EXPECT_TRUE(log[0].Ran);
  EXPECT_FALSE(log[1].Ran);
}

TEST_F(ClientStandIn, PcbProcessesRunInTheEditor) {
  tarsel::IServerDocument* library = client->CreateNewDocument("PCB", "PCBLib", "/l/PARTS.LLB");
  // The parameters name no document, so the library has to be current before the process is
  // launched.
  client->MakeDocumentCurrent(library);
  int32_t ran = 0;
  Launch("PCB:CreateComponent", "FootPrint=DIP14", 4096, &ran);
  EXPECT_EQ(ran, 1);
  // Looks in the editor's saved form, where the FootPrint parameter appears as the component's
  // pattern.
  document_json::Json saved = document_json::Parse(korvex::ToJson(tarsel_client::EditorDocumentOf(library)));
  EXPECT_TRUE(document_json::Find(saved["components"], "pattern", "DIP14").is_object());
  Launch("PCB:NoSuchProcess", "", 64, &ran);
  EXPECT_EQ(ran, 0);
  const auto& log = tarsel_client::ProcessLog();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].Parameters, "FootPrint=DIP14");
}

}  // namespace
