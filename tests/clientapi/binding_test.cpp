// The client binding against client functions that this test program
// exports itself: the binding finds them by name in the running program.
// The VFSAPI_* functions are left out on purpose, to stand for a client that
// lacks them.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "clientapi/client.h"
#include "clientapi/client_binding.h"
#include "platform/presenter.h"

namespace {

// Chooses what the extract function below leaves in its result: Normal gives a terminated name,
// Brim fills the whole buffer with no terminator.
enum class FillMode { Normal, Brim };

struct FakeLauncher final : tarsel::IProcessLauncher {
  int32_t QueryInterface(const tarsel::Guid&, void**) override { return tarsel::ResultNoInterface; }
  int32_t AddRef() override { return ++References; }
  int32_t Release() override { return --References; }
  int32_t LaunchProcess(const char* process, char* parameters, int32_t size, tarsel::IServerModule* context) override {
    Process = process;
    Parameters = parameters;
    Size = size;
    Context = context;
    return Answer;
  }
  int32_t Answer = 1;
  int32_t References = 0;
  std::string Process, Parameters;
  int32_t Size = 0;
  tarsel::IServerModule* Context = nullptr;
};

struct FakeClient final : tarsel::IClient {
  int32_t QueryInterface(const tarsel::Guid& iid, void** object) override {
    if (HasLauncher && iid == tarsel::IID_IProcessLauncher) {
      Launcher.AddRef();
      *object = static_cast<tarsel::IProcessLauncher*>(&Launcher);
      return tarsel::ResultOk;
    }
    *object = nullptr;
    return tarsel::ResultNoInterface;
  }
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  tarsel::Handle GetMainWindowHandle() override { return this; }
  tarsel::Handle GetParentWindowHandle() override { return this; }
  tarsel::Bool8 IsServerAvailable(const char*) override { return 1; }
  tarsel::IServerDocument* CreateNewDocument(const char*, const char*, const char*) override { return nullptr; }
  void MakeDocumentCurrent(tarsel::IServerDocument*) override {}
  tarsel::IServerDocument* FindOpenDocument(const char*) override { return nullptr; }
  void GetDocumentKindFromPath(const char*, char* kind) override { kind[0] = 0; }
  tarsel::IServerDocument* OpenDocument(const char*, const char*) override { return nullptr; }
  tarsel::IServerView* GetCurrentView() override { return nullptr; }

  // When false, the client is present but the launcher query fails, which separates the two ways
  // RunProcess can lack a launcher.
  bool HasLauncher = true;
  FakeLauncher Launcher;
};

FakeClient TheFakeClient;
// Read only when the client interface is asked for. A bound client is kept, so a change takes
// effect with the next BindClientApi.
bool OfferClient = true;
int ClientInterfaceCalls = 0;
bool FileExists = true;
std::string LastExistPath;
FillMode Fill = FillMode::Normal;

}  // namespace

extern "C" {
// Counts the calls, so a test can tell a fetched client pointer from a kept one.
tarsel::IClient* ClientAPI_GetClientInterface() {
  ++ClientInterfaceCalls;
  return OfferClient ? &TheFakeClient : nullptr;
}
tarsel::Bool8 ClientAPI_ExistSpecific(const char* path) {
  LastExistPath = path;
  return FileExists ? 1 : 0;
}
// In normal mode the text after the last slash is copied, so "/some/board.max" gives "board.max";
// a path without a slash is copied whole.
void ClientAPI_ExtractFileNameFromPath(const char* path, char* result) {
  if (Fill == FillMode::Brim) {
    std::memset(result, 'x', tarsel::ClientBufferSize);  // no terminator at all
    return;
  }
  std::strcpy(result, std::strrchr(path, '/') ? std::strrchr(path, '/') + 1 : path);
}
void ClientAPI_ForceFileNameExtension(const char* path, const char* extension, char* result) {
  std::string s = std::string(path) + "." + extension;
  std::strcpy(result, s.c_str());
}
}

namespace {

class ClientBinding : public ::testing::Test {
 protected:
  // The flags are set before BindClientApi because binding already asks for the client.
  // ClientInterfaceCalls and LastExistPath are not reset here, so a test that depends on the count
  // must zero it itself.
  void SetUp() override {
    OfferClient = true;
    FileExists = true;
    Fill = FillMode::Normal;
    TheFakeClient.HasLauncher = true;
    TheFakeClient.Launcher = FakeLauncher{};
    BindClientApi();
  }
  // The table is global to the program, so entries changed by one test would otherwise stay for
  // the next.
  void TearDown() override { ResetClientApiToDefaults(); }
};

TEST_F(ClientBinding, FindsTheFunctionsOfTheRunningProgram) {
  EXPECT_EQ(BoundClientApiCount(), 4);
  EXPECT_EQ(reinterpret_cast<void*>(ClientApi.ClientAPI_ExistSpecific), dlsym(RTLD_DEFAULT, "ClientAPI_ExistSpecific"));
  EXPECT_EQ(Client(), &TheFakeClient);

  EXPECT_TRUE(ClientExistSpecific("/some/board.max"));
  EXPECT_EQ(LastExistPath, "/some/board.max");
  FileExists = false;
  EXPECT_FALSE(ClientExistSpecific("/some/board.max"));
  EXPECT_EQ(ClientExtractFileNameFromPath("/some/board.max"), "board.max");
  EXPECT_EQ(ClientForceFileNameExtension("board", "rpt"), "board.rpt");
}

TEST_F(ClientBinding, MissingFunctionsAnswerFalseOrAnEmptyText) {
  EXPECT_FALSE(VfsFileExists("/etc/passwd"));
  EXPECT_EQ(VfsExtractFilePath("/a/b.max"), "");
  EXPECT_EQ(VfsExtractFileName("/a/b.max"), "");
  EXPECT_EQ(VfsAssignFile("/a/b.rpt"), "");
}

TEST_F(ClientBinding, TheClientObjectIsFetchedOncePerBinding) {
  // SetUp has already bound once, so the count is cleared to measure this binding alone. The two
  // Client calls afterwards must not raise it.
  ClientInterfaceCalls = 0;
  BindClientApi();
  EXPECT_EQ(ClientInterfaceCalls, 1);
  Client();
  Client();
  EXPECT_EQ(ClientInterfaceCalls, 1);
}

tarsel::Bool8 TARSEL_STDCALL AlwaysExists(const char*) { return 1; }
tarsel::Bool8 TARSEL_STDCALL RecordingFileExists(const char*) { return 1; }

TEST_F(ClientBinding, RebindingReplacesEveryEntryInPlace) {
  TClientApiTable* table = &ClientApi;
  ClientApi.ClientAPI_ExistSpecific = AlwaysExists;
  ClientApi.VFSAPI_VFS_FileExists = RecordingFileExists;
  FileExists = false;
  EXPECT_TRUE(ClientExistSpecific("x"));
  EXPECT_TRUE(VfsFileExists("x"));

  BindClientApi();
  EXPECT_EQ(&ClientApi, table);
  // Found again in the program...
  EXPECT_EQ(reinterpret_cast<void*>(ClientApi.ClientAPI_ExistSpecific), dlsym(RTLD_DEFAULT, "ClientAPI_ExistSpecific"));
  EXPECT_FALSE(ClientExistSpecific("x"));
  // ...or back to its default when the program has none.
  EXPECT_NE(ClientApi.VFSAPI_VFS_FileExists, &RecordingFileExists);
  EXPECT_FALSE(VfsFileExists("x"));
}

TEST_F(ClientBinding, AResultFilledToTheBrimIsCutInsideTheBuffer) {
  Fill = FillMode::Brim;
  std::string name = ClientExtractFileNameFromPath("/a/b");
  // The last byte of the buffer gives way to the terminator, so ClientBufferSize filled bytes come
  // back as one character fewer.
  EXPECT_EQ(name, std::string(tarsel::ClientBufferSize - 1, 'x'));
}

TEST_F(ClientBinding, RunProcessSendsTheBufferToTheLauncher) {
  char buffer[64] = "Dialog=FileOpenSave|Mode=0";
  // The fake launcher only stores this pointer and never calls through it, so any distinct address
  // will do.
  auto* context = reinterpret_cast<tarsel::IServerModule*>(&TheFakeClient);
  EXPECT_TRUE(RunProcess("Client:RunCommonDialog", buffer, sizeof buffer, context));
  FakeLauncher& launcher = TheFakeClient.Launcher;
  EXPECT_EQ(launcher.Process, "Client:RunCommonDialog");
  EXPECT_EQ(launcher.Parameters, "Dialog=FileOpenSave|Mode=0");
  // The size passed on is that of the whole buffer, 64, and not the 26 characters of text in it.
  EXPECT_EQ(launcher.Size, 64);
  EXPECT_EQ(launcher.Context, context);
  EXPECT_EQ(launcher.References, 0) << "the launcher reference is given back";

  launcher.Answer = 0;
  EXPECT_FALSE(RunProcess("PCB:Zoom", buffer, sizeof buffer, nullptr));
  // Any nonzero answer counts as success, not just 1.
  launcher.Answer = 7;
  EXPECT_TRUE(RunProcess("PCB:Zoom", buffer, sizeof buffer, nullptr));
}

TEST_F(ClientBinding, RunProcessTerminatesAnUnterminatedBufferInsideIt) {
  // The ninth byte is a guard. RunProcess is told the size is 8, so it may write its terminator at
  // index 7 at the latest, which leaves seven letters, and index 8 must keep its 'p'.
  char buffer[9];
  std::memset(buffer, 'p', sizeof buffer);
  EXPECT_TRUE(RunProcess("PCB:Zoom", buffer, 8, nullptr));
  EXPECT_EQ(TheFakeClient.Launcher.Parameters, "ppppppp");
  EXPECT_EQ(buffer[8], 'p') << "nothing past the given size is touched";
}

TEST_F(ClientBinding, RunProcessFailsWithoutAClientOrALauncher) {
  char buffer[16] = "";
  TheFakeClient.HasLauncher = false;
  EXPECT_FALSE(RunProcess("PCB:Zoom", buffer, sizeof buffer, nullptr));

  // Clearing the flag alone would leave the bound client in use, so the binding is renewed to pick
  // up the null.
  OfferClient = false;
  BindClientApi();
  EXPECT_EQ(Client(), nullptr);
  EXPECT_FALSE(RunProcess("PCB:Zoom", buffer, sizeof buffer, nullptr));

  // The third case has no binding at all: the default entries must also give a null client and a
  // failed run.
  ResetClientApiToDefaults();
  EXPECT_EQ(Client(), nullptr);
  EXPECT_FALSE(RunProcess("PCB:Zoom", buffer, sizeof buffer, nullptr));
}

struct RecordingPresenter final : platform::Presenter {
  int ShowModal(platform::Form&) override { return 2; }
  void ShowMessage(const std::string& caption, const std::string& text, platform::MessageKind kind) override {
    Messages.push_back({caption, text, kind});
  }
  bool ChooseFile(const platform::FileDialogRequest&, std::string&) override { return false; }
  struct Message {
    std::string Caption, Text;
    platform::MessageKind Kind;
  };
  std::vector<Message> Messages;
};

TEST(ShowError, ShowsAnErrorBoxWithEveryAmpersandDoubled) {
  RecordingPresenter presenter;
  platform::SetPresenter(&presenter);
  ShowError("Could not create new file\rShutdown server and try again");
  // Ampersands that already stand in pairs are doubled too: the four in this text become eight.
  ShowError("R&D && Co&");
  // The presenter is a local object, so it is uninstalled before the assertions, one of which can
  // leave the test early.
  platform::SetPresenter(nullptr);

  ASSERT_EQ(presenter.Messages.size(), 2u);
  EXPECT_EQ(presenter.Messages[0].Caption, "Selvane Error");
  EXPECT_EQ(presenter.Messages[0].Text, "Could not create new file\rShutdown server and try again");
  EXPECT_EQ(presenter.Messages[0].Kind, platform::MessageKind::Error);
  EXPECT_EQ(presenter.Messages[1].Text, "R&&D &&&& Co&&");
}

}  // namespace
