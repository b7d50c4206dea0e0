// The batch presenter playing scripts through forms, nested modals, message
// boxes and file dialogs.
#include "platform/batch_presenter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>

#include "platform/presenter.h"
#include "small_form.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using namespace platform;
using forms_test::SmallForm;

// The fixture registers its own presenter as the current one, so handlers that go through
// CurrentPresenter() or ShowMessageBox reach the same object the test scripts. A test queues
// actions with For(...), shows a form, then compares the events the form noted, the presenter's
// log and the count of pending actions.
class BatchPresenterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    presenter.SetMessageStream(&messages);
    SetPresenter(&presenter);
  }
  // The registered pointer refers to a member of this fixture, so it has to be cleared before the
  // fixture is destroyed.
  void TearDown() override { SetPresenter(nullptr); }

  // Matches a substring in any log line. It shows that something was logged, not when or how
  // often.
  bool Logged(const std::string& part) const {
    for (const auto& line : presenter.Log()) {
      if (line.find(part) != std::string::npos) return true;
    }
    return false;
  }

  BatchPresenter presenter;
  std::ostringstream messages;
};

TEST_F(BatchPresenterTest, PlaysTheScriptThroughTheControlsAndReturnsTheModalResult) {
  SmallForm form;
  presenter.For("Small Form")
      .Choose("Combo", "Beta")
      .ClickCell("Grid", 2, 3)
      .SetChecked("Check", true)
      .SetChecked("Check", true)  // already checked: no click
      .Press("Check", vk::Enter);
  EXPECT_EQ(CurrentPresenter().ShowModal(form), mrOk);
  // No action names the OK button. Its click follows from the Enter sent to Check, which sees the
  // keydown first.
  EXPECT_THAT(form.Events, ElementsAre("activate", "combo change Beta", "grid click 2,3 top 0", "check click on",
                                       "check keydown 13", "ok click"));
  EXPECT_FALSE(form.Visible);
  EXPECT_EQ(presenter.PendingActions(), 0u);
  EXPECT_TRUE(Logged("Small Form: choose \"Beta\" in Combo"));
  EXPECT_TRUE(Logged("Small Form: closed with result 1"));
}

TEST_F(BatchPresenterTest, FormsAreFoundByNameAsWellAsCaption) {
  SmallForm form;
  // An empty control name sends the key to whichever control has the focus.
  presenter.For("SmallForm").Press("", vk::Escape);
  EXPECT_EQ(presenter.ShowModal(form), mrCancel);
  EXPECT_THAT(form.Events, ElementsAre("activate", "cancel click"));
}

TEST_F(BatchPresenterTest, TheModalResultEndsTheLoopAndLeavesLaterActionsQueued) {
  SmallForm form;
  // Both clicks end a modal loop, so each show consumes one action: three are queued, two remain
  // after the first show and one after the second.
  presenter.For("Small Form").Click("ButtonCancel").Click("ButtonOK").ChooseIndex("Combo", 0);
  EXPECT_EQ(presenter.ShowModal(form), mrCancel);
  EXPECT_THAT(form.Events, ElementsAre("activate", "cancel click"));
  EXPECT_EQ(presenter.PendingActions(), 2u);
  // Shown again, the form starts without a result and takes the rest.
  EXPECT_EQ(presenter.ShowModal(form), mrOk);
  EXPECT_EQ(presenter.PendingActions(), 1u);
}

TEST_F(BatchPresenterTest, ConsumingEnterKeepsTheFormOpenUntilTheFallback) {
  SmallForm form;
  form.ConsumeEnterOnCheck = true;
  form.Ok->Default = false;  // nothing for the fallback to press
  presenter.For("Small Form").Press("Check", vk::Enter);
  // The consumed Enter never reaches a button and the script is then empty. The fallback in force
  // without any SetFallback call looks for a default button, finds none, and the form ends with
  // mrCancel.
  EXPECT_EQ(presenter.ShowModal(form), mrCancel);
  EXPECT_THAT(form.Events, ElementsAre("activate", "check keydown 13"));
  EXPECT_TRUE(Logged("Small Form: fallback: no default button"));
  EXPECT_TRUE(Logged("Small Form: still open after its actions; closed with result 2"));
}

TEST_F(BatchPresenterTest, GridKeyboardThroughThePresenter) {
  SmallForm form;
  auto script = presenter.For("Small Form");
  // Cells are given as column, then row. Starting from row 0, six Down keys lead to row 6.
  script.ClickCell("Grid", 1, 0);
  for (int i = 0; i < 6; ++i) script.Press("Grid", vk::Down);
  script.Type("Grid", " ");
  script.Close(mrOk);
  EXPECT_EQ(presenter.ShowModal(form), mrOk);
  EXPECT_EQ(form.Grid->Row(), 6);
  // With row 6 selected the top row has moved from 0 to 2, so the view spans rows 2 to 6.
  EXPECT_EQ(form.Grid->TopRow(), 2);
  // Keyboard moves raise the grid's click event too: the script itself clicked just cell 1,0.
  EXPECT_THAT(form.Events, Contains("grid click 1,6 top 2"));
  // A typed blank goes down as a key and arrives as a character.
  ASSERT_GE(form.Events.size(), 2u);
  // Close(mrOk) adds no event, so the last two entries belong to the typed blank, character code
  // 32.
  EXPECT_THAT(std::vector<std::string>(form.Events.end() - 2, form.Events.end()),
              ElementsAre("grid keydown 32", "grid keypress 32"));
}

// One row of the fallback table: the mode and whether OK is the default button go in, the modal
// result and a piece of the log are expected out.
struct FallbackCase {
  const char* Name;
  Fallback Mode;
  bool DefaultButton;
  int Result;
  const char* LogPart;
};

class BatchFallbacks : public BatchPresenterTest, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(BatchFallbacks, AScriptThatRunsOutNeverHangs) {
  const FallbackCase& c = GetParam();
  SmallForm form;
  form.Ok->Default = c.DefaultButton;
  presenter.SetFallback(c.Mode);
  // A single action that does not close the form, so the script runs out while the form is still
  // open.
  presenter.For("Small Form").SetChecked("Check", true);
  EXPECT_EQ(presenter.ShowModal(form), c.Result);
  EXPECT_TRUE(form.Check->Checked);
  EXPECT_TRUE(Logged(c.LogPart)) << c.LogPart;
}

// Three rows expect mrCancel, so the log text is what tells them apart. The Name field becomes
// part of the test name, where GoogleTest accepts letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Modes, BatchFallbacks,
                         ::testing::Values(FallbackCase{"DefaultButton", Fallback::ClickDefault, true, mrOk,
                                                        "fallback: click default button ButtonOK"},
                                           FallbackCase{"NoDefaultButton", Fallback::ClickDefault, false, mrCancel,
                                                        "still open after its actions"},
                                           FallbackCase{"CancelButton", Fallback::ClickCancel, true, mrCancel,
                                                        "fallback: click cancel button ButtonCancel"},
                                           FallbackCase{"Cancel", Fallback::Cancel, true, mrCancel,
                                                        "fallback: cancel"}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(BatchPresenterTest, AFormsOwnFallbackActionWinsOverTheGeneralOne) {
  SmallForm form;
  presenter.SetFallback(Fallback::Cancel);
  presenter.SetFallback("Small Form", UserAction::MakeClick("ButtonOK"));
  // With nothing queued the fallback runs at once. The general mode would give mrCancel, so mrOk
  // shows that the form's own action was taken.
  EXPECT_EQ(presenter.ShowModal(form), mrOk);
  EXPECT_THAT(form.Events, ElementsAre("activate", "ok click"));
}

TEST_F(BatchPresenterTest, ActionsThatAPersonCouldNotDoAreSkippedAndLogged) {
  SmallForm form;
  form.Combo->Visible = false;
  form.Check->Enabled = false;
  presenter.For("Small Form")
      .Choose("Combo", "Beta")
      .Choose("Grid", "Beta")
      .SetChecked("Check", true)
      .Click("NoSuchButton")
      .ClickCell("Grid", 5, 5)
      .Press("Combo", vk::Down)
      .Close(mrOk);
  // A skipped action is used up and does not stop the script: six are skipped, and the seventh,
  // Close, still supplies the result.
  EXPECT_EQ(presenter.ShowModal(form), mrOk);
  EXPECT_THAT(form.Events, ElementsAre("activate"));
  EXPECT_EQ(form.Combo->ItemIndex(), -1);
  EXPECT_FALSE(form.Check->Checked);
  EXPECT_TRUE(Logged("choose \"Beta\" in Combo: skipped: not shown or disabled"));
  EXPECT_TRUE(Logged("choose \"Beta\" in Grid: skipped: not a combo box"));
  EXPECT_TRUE(Logged("set Check checked: skipped: not shown or disabled"));
  EXPECT_TRUE(Logged("click NoSuchButton: skipped: no such control"));
  EXPECT_TRUE(Logged("click cell 5,5 of Grid: skipped: no such cell"));
  EXPECT_TRUE(Logged("press key 40 on Combo: skipped: cannot take the focus"));
}

TEST_F(BatchPresenterTest, UnknownItemTextIsSkipped) {
  SmallForm form;
  presenter.For("Small Form").Choose("Combo", "Delta").Close(mrOk);
  presenter.ShowModal(form);
  // An index of -1 means nothing is selected; an unknown text leaves it that way.
  EXPECT_EQ(form.Combo->ItemIndex(), -1);
  EXPECT_TRUE(Logged("choose \"Delta\" in Combo: skipped: no such item"));
}

// An outer form whose OK button shows an inner form, and whose result
// decides whether the outer one closes, as a dialog that asks again.
TEST_F(BatchPresenterTest, ActionsRunInOrderAcrossNestedModals) {
  SmallForm outer;
  SmallForm inner;
  // Both forms start with the same caption, so the inner one needs its own for the two scripts to
  // be told apart.
  inner.Caption = "Inner";
  std::vector<int> innerResults;
  // Without this the click itself would close the outer form. Now the handler decides, and does so
  // when the inner result is mrOk.
  outer.Ok->ModalResult = mrNone;
  outer.Ok->OnClick = [&](Component&) {
    outer.Events.push_back("ok click");
    const int result = CurrentPresenter().ShowModal(inner);
    innerResults.push_back(result);
    if (result == mrOk) outer.Close(mrOk);
  };

  // The scripts are queued up front in the order they play. The inner cancel leaves the outer form
  // open to choose Gamma and click OK again; the inner Enter then gives mrOk and closes both.
  presenter.For("Small Form").Choose("Combo", "Alpha").Click("ButtonOK");
  presenter.For("Inner").Click("ButtonCancel");
  presenter.For("Small Form").Choose("Combo", "Gamma").Click("ButtonOK");
  presenter.For("Inner").Press("Check", vk::Enter);

  EXPECT_EQ(presenter.ShowModal(outer), mrOk);
  EXPECT_THAT(innerResults, ElementsAre(mrCancel, mrOk));
  EXPECT_EQ(outer.Combo->Text(), "Gamma");
  // The outer form is activated again each time the inner one closes.
  EXPECT_EQ(outer.Activations, 3);
  EXPECT_EQ(inner.Activations, 2);
  EXPECT_EQ(presenter.PendingActions(), 0u);
  EXPECT_THAT(presenter.OpenForms(), IsEmpty());
}

TEST_F(BatchPresenterTest, ANestedFormWithoutActionsFallsBackAndTheOuterGoesOn) {
  SmallForm outer;
  SmallForm inner;
  inner.Caption = "Inner";
  // Otherwise the fallback would press OK and the inner form would return mrOk.
  inner.Ok->Default = false;
  int innerResult = -1;
  // The outer form's remaining click on ButtonOK stays queued while the inner form is open; the
  // inner form does not take it.
  outer.Grid->OnClick = [&](Component&) { innerResult = CurrentPresenter().ShowModal(inner); };
  presenter.For("Small Form").ClickCell("Grid", 0, 1).Click("ButtonOK");
  EXPECT_EQ(presenter.ShowModal(outer), mrOk);
  EXPECT_EQ(innerResult, mrCancel);
  EXPECT_TRUE(Logged("Inner: still open after its actions; closed with result 2"));
}

TEST_F(BatchPresenterTest, AFormAlreadyShownOrNestedTooDeepIsCancelled) {
  SmallForm form;
  int again = -1;
  form.OnActivate = [&](Component&) {
    // The variable is set once the nested call returns, so this relies on a refused show not
    // running OnActivate; otherwise it would recurse.
    if (again == -1) again = CurrentPresenter().ShowModal(form);
  };
  presenter.For("Small Form").Click("ButtonOK");
  EXPECT_EQ(presenter.ShowModal(form), mrOk);
  EXPECT_EQ(again, mrCancel);
  EXPECT_TRUE(Logged("Small Form: already shown; cancelled"));

  // Each form opens a new one from its OnActivate.
  std::vector<std::unique_ptr<Form>> chain;
  // The function object captures itself by reference so that it can be handed to the next form,
  // and must outlive the shows below.
  std::function<void(Component&)> openNext = [&](Component&) {
    // The size is read before the push, so the names run from Link0 and the fourth form is Link3.
    // Owning pointers keep the forms already shown in place when the vector grows.
    chain.push_back(std::make_unique<Form>("Link" + std::to_string(chain.size())));
    Form& next = *chain.back();
    next.OnActivate = openNext;
    CurrentPresenter().ShowModal(next);
  };
  presenter.SetMaxDepth(4);
  Form first("Link");
  first.OnActivate = openNext;
  EXPECT_EQ(presenter.ShowModal(first), mrCancel);
  EXPECT_EQ(chain.size(), 4u);  // three shown above the first, the fourth refused
  EXPECT_TRUE(Logged("Link3: nested too deep; cancelled"));
}

TEST_F(BatchPresenterTest, MessageBoxesAreRecordedWrittenAndGiveTheActivationBack) {
  SmallForm form;
  form.Ok->ModalResult = mrNone;
  form.Ok->OnClick = [&](Component&) {
    ShowMessageBox("Selvane Error", "All used OrCAD layers must be mapped.\rGND is not mapped", MessageKind::Error);
    form.Events.push_back("after the box");
  };
  presenter.For("Small Form").Click("ButtonOK").Click("ButtonCancel");
  EXPECT_EQ(presenter.ShowModal(form), mrCancel);

  ASSERT_EQ(presenter.Messages().size(), 1u);
  EXPECT_EQ(presenter.Messages()[0].Caption, "Selvane Error");
  EXPECT_EQ(presenter.Messages()[0].Text, "All used OrCAD layers must be mapped.\rGND is not mapped");
  EXPECT_EQ(presenter.Messages()[0].Kind, MessageKind::Error);
  // The stream gets a newline for the carriage return and one at the end, while the recorded
  // message keeps its text unchanged.
  EXPECT_EQ(messages.str(), "Selvane Error: All used OrCAD layers must be mapped.\nGND is not mapped\n");
  // The second activation comes before "after the box": the form is reactivated before
  // ShowMessageBox returns.
  EXPECT_THAT(form.Events, ElementsAre("activate", "activate", "after the box", "cancel click"));
}

TEST_F(BatchPresenterTest, MessageBoxesOutsideFormsAndInsideOnActivateDoNotReactivate) {
  ShowMessageBox("Caption", "one\r\ntwo", MessageKind::Information);
  // A carriage return and line feed pair becomes one newline, not two.
  EXPECT_EQ(messages.str(), "Caption: one\ntwo\n");

  SmallForm form;
  form.OnActivate = [&](Component&) {
    ++form.Activations;
    ShowMessageBox("Caption", "from OnActivate", MessageKind::Warning);
  };
  presenter.For("Small Form").Click("ButtonOK");
  EXPECT_EQ(presenter.ShowModal(form), mrOk);
  // Reactivating after this box would run OnActivate again, which shows another box, and so on
  // without end.
  EXPECT_EQ(form.Activations, 1);
  EXPECT_EQ(presenter.Messages().size(), 2u);
}

TEST_F(BatchPresenterTest, FileDialogsAnswerFromTheQueueThenCancel) {
  presenter.QueueFileAnswer(std::string("/designs/board.max"));
  presenter.QueueFileAnswer(std::nullopt);
  FileDialogRequest request;
  request.Prompt = "Orcad Layout File";
  request.Filters = {"Orcad Max Layout File (*.max)", "All Files (*.*)"};

  std::string path = "unchanged";
  EXPECT_TRUE(CurrentPresenter().ChooseFile(request, path));
  EXPECT_EQ(path, "/designs/board.max");
  // Reset so that the check below proves a cancelled dialog leaves the caller's path alone.
  path = "unchanged";
  EXPECT_FALSE(CurrentPresenter().ChooseFile(request, path));
  // The queue is empty by now, which counts as a cancel just like the queued nullopt.
  EXPECT_FALSE(CurrentPresenter().ChooseFile(request, path));
  EXPECT_EQ(path, "unchanged");
  // Cancelled requests are recorded as well as the answered one.
  ASSERT_EQ(presenter.FileRequests().size(), 3u);
  EXPECT_EQ(presenter.FileRequests()[0].Prompt, "Orcad Layout File");
  EXPECT_TRUE(Logged("cancelled (no answer scripted)"));
}

TEST(UserActions, DescribeNamesWhatWasDone) {
  EXPECT_EQ(UserAction::MakeClick("ButtonOK").Describe(), "click ButtonOK");
  EXPECT_EQ(UserAction::MakePress("", vk::Down, {.Alt = true}).Describe(), "press key Alt+40 on the focused control");
  EXPECT_EQ(UserAction::MakeSetChecked("Box", false).Describe(), "set Box unchecked");
  // Without an argument the close uses 2, the value of mrCancel.
  EXPECT_EQ(UserAction::MakeClose().Describe(), "close with result 2");
  EXPECT_THAT(UserAction::MakeChooseIndex("ComboBoxTarselLayers", 37).Describe(), HasSubstr("item 37"));
}

}  // namespace
