// The dialog base: shown through the installed presenter, owned by the
// client's parent window for dialogs. This program exports the client's
// ClientAPI_GetClientInterface itself, so the binding finds it by name.
#include "clientapi/server_dialog.h"

#include <gtest/gtest.h>

#include "clientapi/client.h"
#include "clientapi/client_binding.h"
#include "platform/batch_presenter.h"
#include "platform/presenter.h"

namespace {

int DialogParent = 0;  // its address stands for the parent window

struct FakeClient final : tarsel::IClient {
  int32_t QueryInterface(const tarsel::Guid&, void**) override { return tarsel::ResultNoInterface; }
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  tarsel::Handle GetMainWindowHandle() override { return nullptr; }
  tarsel::Handle GetParentWindowHandle() override { return &DialogParent; }
  tarsel::Bool8 IsServerAvailable(const char*) override { return 0; }
  tarsel::IServerDocument* CreateNewDocument(const char*, const char*, const char*) override { return nullptr; }
  void MakeDocumentCurrent(tarsel::IServerDocument*) override {}
  tarsel::IServerDocument* FindOpenDocument(const char*) override { return nullptr; }
  void GetDocumentKindFromPath(const char*, char* kind) override { kind[0] = 0; }
  tarsel::IServerDocument* OpenDocument(const char*, const char*) override { return nullptr; }
  tarsel::IServerView* GetCurrentView() override { return nullptr; }
};

FakeClient TheFakeClient;
// Must be set before BindClientApi, which is when the client is fetched.
bool OfferClient = false;

}  // namespace

extern "C" tarsel::IClient* TARSEL_STDCALL ClientAPI_GetClientInterface() {
  return OfferClient ? &TheFakeClient : nullptr;
}

namespace {

// A dialog with one button that closes it with mrOk. It notes its owner window on activation, so
// the test sees the value in force while the dialog is shown.
class Dialog : public TServerDialog {
 public:
  Dialog() : TServerDialog("Dialog") {
    Caption = "A Dialog";
    auto& ok = Add<platform::Button>("ButtonOK");
    ok.ModalResult = platform::mrOk;
    OnActivate = [this](platform::Component&) { OwnerSeen = OwnerWindow; };
  }
  // Starts as neither null nor the parent's address, so a null seen afterwards proves that the
  // handler ran and found no owner.
  void* OwnerSeen = reinterpret_cast<void*>(1);
};

class ServerDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    presenter.SetMessageStream(nullptr);
    platform::SetPresenter(&presenter);
  }
  // The presenter is a member of the fixture, so the global pointer to it is cleared before the
  // fixture is destroyed. The binding goes back to its defaults so that no test inherits a client.
  void TearDown() override {
    platform::SetPresenter(nullptr);
    OfferClient = false;
    ResetClientApiToDefaults();
  }
  platform::BatchPresenter presenter;
};

TEST_F(ServerDialogTest, ShowModalGoesThroughThePresenterOwnedByTheDialogParent) {
  OfferClient = true;
  BindClientApi();
  ASSERT_EQ(Client(), &TheFakeClient);

  Dialog dialog;
  // The click is scripted in advance, because ShowModal returns only when the dialog has closed.
  presenter.For("A Dialog").Click("ButtonOK");
  EXPECT_EQ(dialog.ShowModal(), platform::mrOk);
  EXPECT_EQ(dialog.OwnerSeen, &DialogParent);
  ASSERT_FALSE(presenter.Log().empty());
  EXPECT_EQ(presenter.Log().front(), "A Dialog: shown");
}

// The export is found here but answers null, which is a different case from a missing function.
// With no action scripted, the Cancel fallback closes the dialog.
TEST_F(ServerDialogTest, WithoutAClientTheDialogHasNoOwner) {
  BindClientApi();
  ASSERT_EQ(Client(), nullptr);
  Dialog dialog;
  presenter.SetFallback(platform::Fallback::Cancel);
  EXPECT_EQ(dialog.ShowModal(), platform::mrCancel);
  EXPECT_EQ(dialog.OwnerSeen, nullptr);
}

TEST_F(ServerDialogTest, WithoutAPresenterTheDialogClosesWithCancel) {
  // Takes away the presenter that SetUp installed; ShowModal must still return instead of waiting
  // for input.
  platform::SetPresenter(nullptr);
  Dialog dialog;
  EXPECT_EQ(dialog.ShowModal(), platform::mrCancel);
}

}  // namespace
