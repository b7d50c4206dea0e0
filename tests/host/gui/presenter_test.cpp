// The graphical presenter on a small form of every control kind: what it
// draws, and how clicks, keys and choices on the real widgets reach the
// control model and come back.
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTextEdit>
#include <fstream>
#include <stdexcept>

#include "gui_support.h"
#include "maxwriter/max_builder.h"

using namespace platform;
using gui_test::Click;
using gui_test::Key;

namespace {

// A form with one control of each kind and counters for its events.
struct SmallForm : Form {
  // Builds the controls and hooks up the counters. The handlers capture this, so a form must stay
  // where it was constructed. The order of the Add calls matters as well: the combo box comes
  // before the check box, and the Tab test moves between them in that order.
  SmallForm() : Form("SmallForm") {
    Caption = "Small Form";
    ClientWidth = 400;
    ClientHeight = 300;
    BorderStyle = FormBorderStyle::Dialog;
    Position = FormPosition::ScreenCenter;
    // Counts the first showing and each return of the activation, so a form that had one window
    // over it ends at 2.
    OnActivate = [this](Component&) { ++activations; };

    name = &Add<Label>("LabelName");
    name->SetBounds(8, 8, 40, 13);
    name->Caption = "&Name";
    name->OnClick = [this](Component&) { ++labelClicks; };

    combo = &Add<ComboBox>("ComboChoice");
    combo->SetBounds(60, 6, 100, 21);
    combo->Items = {"Alpha", "Beta", "Gamma"};
    combo->SetItemIndex(0);
    combo->OnChange = [this](Component&) { ++changes; };
    // Set only now because the combo box has to exist first. A click on the label or Alt+N then
    // moves the focus to the combo box.
    name->FocusControl = combo;

    check = &Add<CheckBox>("CheckMe");
    check->SetBounds(180, 8, 120, 17);
    check->Caption = "&Check me";
    check->OnClick = [this](Component&) { ++checkClicks; };

    grid = &Add<StringGrid>("Grid");
    // Four rows of 18 pixels with a one-pixel line each give 76, and 2 more make 78. About four of
    // the ten rows show, which leaves something to scroll.
    grid->SetBounds(8, 40, 200, 4 * 19 + 2);
    grid->SetColCount(3);
    grid->SetRowCount(10);
    // Without fixed columns and rows, cell (0, 0) is an ordinary cell that can be selected and
    // scrolled.
    grid->SetFixedCols(0);
    grid->SetFixedRows(0);
    grid->DefaultRowHeight = 18;
    grid->SetColWidth(0, 40);
    grid->SetColWidth(1, 50);
    grid->SetColWidth(2, 60);
    grid->ScrollBars = ScrollStyle::Vertical;
    // The text names the cell's place, so a swap of row and column shows up: SetCell takes the
    // column first, and column 2 of row 3 reads "r3c2".
    for (int r = 0; r < 10; ++r)
      for (int c = 0; c < 3; ++c) grid->SetCell(c, r, "r" + std::to_string(r) + "c" + std::to_string(c));
    grid->OnClick = [this](Component&) { ++gridClicks; };
    grid->OnTopLeftChanged = [this](Component&) { ++scrolls; };

    bevel = &Add<Bevel>("Line");
    bevel->SetBounds(8, 130, 380, 5);
    bevel->Shape = BevelShape::TopLine;

    panel = &Add<Panel>("Panel");
    panel->SetBounds(220, 40, 170, 80);
    panel->BevelOuter = BevelStyle::Lowered;
    // The panel is the parent, so the bounds count from its corner: (5, 5) in the panel at (220,
    // 40) is (225, 45) on the form.
    move = &Add<Button>("ButtonMove", panel);
    move->SetBounds(5, 5, 100, 22);
    move->Caption = "&Move";
    // Changes three controls in the model and touches no widget, so what the test then sees on
    // screen must come from the presenter's redraw.
    move->OnClick = [this](Component&) {
      check->Visible = false;
      name->Left = 30;
      grid->SetCell(0, 0, "moved");
    };

    rich = &Add<RichEdit>("Rich");
    rich->SetBounds(8, 140, 380, 40);
    rich->Lines = {"first line", "second line"};
    rich->ReadOnly = true;
    rich->Enabled = false;
    rich->Border = false;
    rich->Colour = clBtnFace;

    pages = &Add<PageControl>("Pages");
    pages->SetBounds(8, 185, 250, 70);
    sheet = &pages->AddSheet("Sheet", "Options");
    inner = &Add<Label>("InnerLabel", sheet);
    inner->SetBounds(5, 5, 80, 13);
    inner->Caption = "Inside";

    ok = &Add<Button>("ButtonOK");
    ok->SetBounds(230, 265, 75, 24);
    ok->Caption = "OK";
    ok->Default = true;
    ok->ModalResult = mrOk;
    // The click is counted before the hook runs, so it counts even when the hook throws or opens
    // another window.
    ok->OnClick = [this](Component&) {
      ++okClicks;
      if (onOk) onOk();
    };

    cancel = &Add<Button>("ButtonCancel");
    cancel->SetBounds(315, 265, 75, 24);
    cancel->Caption = "Cancel";
    // Makes Escape click this button from another control, and its modal result then ends the loop
    // with mrCancel.
    cancel->Cancel = true;
    cancel->ModalResult = mrCancel;
  }

  // Plain pointers to the controls that Add created, kept so that tests can reach the model
  // without looking up names.
  Label* name;
  ComboBox* combo;
  CheckBox* check;
  StringGrid* grid;
  Bevel* bevel;
  Panel* panel;
  Button* move;
  RichEdit* rich;
  PageControl* pages;
  TabSheet* sheet;
  Label* inner;
  Button* ok;
  Button* cancel;
  // What a test wants done on the OK click; empty means nothing. It runs inside ShowModal, so it
  // may nest another window or throw.
  std::function<void()> onOk;
  int activations = 0, labelClicks = 0, changes = 0, checkClicks = 0, gridClicks = 0, scrolls = 0, okClicks = 0;
};

// The order of the members matters. The presenter comes first, since the script holds a reference
// to it and its constructor creates the application. Destruction runs the other way: the script
// goes first and takes its pending steps with it.
class PresenterTest : public ::testing::Test {
 protected:
  // The widget is looked up anew on each call, so a test does not hold on to one from an earlier
  // showing.
  QWidget* W(const std::string& name) { return presenter.WidgetOf(form, name); }
  // Runs the script while the form is shown and answers its modal result.
  int Show() {
    // The steps are queued first because ShowModal does not return until one of them ends the
    // form.
    script.Start();
    const int result = presenter.ShowModal(form);
    // Catches a form that closed too early, with steps still waiting.
    EXPECT_TRUE(script.Done());
    return result;
  }

  gui_test::InstalledPresenter presenter;
  SmallForm form;
  gui_test::Script script{presenter};
};

// --- drawing -----------------------------------------------------------------------

struct PlaceCase {
  const char* Control;
  const char* Parent;  // "" for the form
};

TEST_F(PresenterTest, EveryControlSitsAtItsPlaceInItsParent) {
  const PlaceCase cases[] = {
      {"ComboChoice", ""},     {"CheckMe", ""},  {"Grid", ""},         {"Panel", ""},
      {"ButtonMove", "Panel"}, {"Rich", ""},     {"Pages", ""},        {"Sheet", "Pages"},
      {"InnerLabel", "Sheet"}, {"ButtonOK", ""}, {"ButtonCancel", ""},
  };
  script.Then([&] {
    QDialog* window = presenter.WindowOf(form);
    ASSERT_NE(window, nullptr);
    for (const PlaceCase& c : cases) {
      SCOPED_TRACE(c.Control);
      const Control* control = form.FindControl(c.Control);
      QWidget* widget = W(c.Control);
      ASSERT_NE(widget, nullptr);
      // An empty parent name ends at its first character, so the test is false and the form's
      // window is expected as the parent.
      QWidget* parent = *c.Parent ? W(c.Parent) : window;
      EXPECT_EQ(widget->parentWidget(), parent);
      // A label may be wider than the model says, as its text is measured in the window's font.
      // Only its position and least width are fixed.
      if (dynamic_cast<const Label*>(control)) {
        EXPECT_EQ(widget->pos(), QPoint(control->Left, control->Top));
        EXPECT_GE(widget->width(), control->Width);
      } else {
        // A child widget's geometry is relative to its parent, as the model's bounds are, so the
        // two compare directly even inside the panel or the sheet.
        EXPECT_EQ(widget->geometry(), QRect(control->Left, control->Top, control->Width, control->Height));
      }
      EXPECT_TRUE(widget->isVisible());
    }
    // A top line is a two-pixel line along the bevel's top edge.
    EXPECT_EQ(W("Line")->geometry(), QRect(8, 130, 380, 2));
    EXPECT_EQ(static_cast<QFrame*>(W("Line"))->frameShape(), QFrame::HLine);
    EXPECT_EQ(static_cast<QFrame*>(W("Panel"))->frameShadow(), QFrame::Sunken);
    // Ends the loop: the button's modal result becomes the result of ShowModal. A script that
    // closed nothing would leave the form up.
    Click(W("ButtonOK"));
  });
  EXPECT_EQ(Show(), mrOk);
}

TEST_F(PresenterTest, TheWindowHasTheFormsCaptionSizeAndFont) {
  script.Then([&] {
    QDialog* window = presenter.WindowOf(form);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Small Form");
    EXPECT_EQ(window->size(), QSize(400, 300));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());  // a dialog border does not resize
    EXPECT_EQ(window->font().pointSize(), 8);
    EXPECT_EQ(window->font().styleHint(), QFont::SansSerif);
    EXPECT_TRUE(window->isModal());
    Click(W("ButtonOK"));
  });
  EXPECT_EQ(Show(), mrOk);
}

TEST_F(PresenterTest, ControlsShowTheirModelState) {
  // The state is set before the window exists, so this covers the first drawing rather than a
  // later update.
  form.check->Checked = true;
  form.combo->SetItemIndex(2);
  // FocusCell takes the column first, so the table below must report row 2 and column 1.
  form.grid->FocusCell(1, 2);
  script.Then([&] {
    auto* label = static_cast<QLabel*>(W("LabelName"));
    EXPECT_EQ(label->text(), "<u>N</u>ame");  // the accelerator underlined
    EXPECT_EQ(label->textFormat(), Qt::RichText);
    EXPECT_EQ(static_cast<QLabel*>(W("InnerLabel"))->text(), "Inside");

    auto* check = static_cast<QCheckBox*>(W("CheckMe"));
    EXPECT_EQ(check->text(), "&Check me");  // Qt's mnemonic syntax is the form library's
    EXPECT_TRUE(check->isChecked());

    auto* combo = static_cast<QComboBox*>(W("ComboChoice"));
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(1), "Beta");
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_FALSE(combo->isEditable());

    auto* table = static_cast<QTableWidget*>(W("Grid"));
    EXPECT_FALSE(table->horizontalHeader()->isVisible());
    EXPECT_FALSE(table->verticalHeader()->isVisible());
    ASSERT_EQ(table->rowCount(), 10);
    ASSERT_EQ(table->columnCount(), 3);
    // A grid line takes one pixel of each row and column.
    EXPECT_EQ(table->rowHeight(0), 19);
    EXPECT_EQ(table->columnWidth(0), 41);
    EXPECT_EQ(table->columnWidth(2), 61);
    EXPECT_EQ(table->item(3, 2)->text(), "r3c2");
    EXPECT_EQ(table->currentRow(), 2);
    EXPECT_EQ(table->currentColumn(), 1);
    EXPECT_EQ(table->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    auto* rich = static_cast<QTextEdit*>(W("Rich"));
    // The model's lines come back joined by a line feed, with none after the last.
    EXPECT_EQ(rich->toPlainText(), "first line\nsecond line");
    EXPECT_TRUE(rich->isReadOnly());
    EXPECT_FALSE(rich->isEnabled());
    EXPECT_EQ(rich->frameShape(), QFrame::NoFrame);

    EXPECT_TRUE(static_cast<QPushButton*>(W("ButtonOK"))->isDefault());
    EXPECT_FALSE(static_cast<QPushButton*>(W("ButtonCancel"))->isDefault());
    Click(W("ButtonOK"));
  });
  EXPECT_EQ(Show(), mrOk);
}

// --- input -------------------------------------------------------------------------

TEST_F(PresenterTest, ButtonsEndTheLoopWithTheirModalResult) {
  script.Then([&] { Click(W("ButtonCancel")); });
  EXPECT_EQ(Show(), mrCancel);
  // Once ShowModal returns, the form is off the list of open forms and has no window, though the
  // form object itself lives on.
  EXPECT_FALSE(form.Visible);
  EXPECT_TRUE(presenter.OpenForms().empty());
  EXPECT_EQ(presenter.WindowOf(form), nullptr);
}

TEST_F(PresenterTest, KeysGoThroughTheModel) {
  script.Then([&] {
    // Escape on a check box clicks the cancel button, as the form library does.
    Key(W("CheckMe"), Qt::Key_Escape);
  });
  EXPECT_EQ(Show(), mrCancel);
  // Escape clicked the cancel button without giving it the focus.
  EXPECT_EQ(form.ActiveControl(), form.check);

  // The first showing left mrCancel here. It is cleared so that the second result can come only
  // from the second showing.
  form.ModalResult = mrNone;
  gui_test::Script again(presenter);
  again.Then([&] { Key(W("CheckMe"), Qt::Key_Return); });  // the default button
  again.Start();
  EXPECT_EQ(presenter.ShowModal(form), mrOk);
  // Counted in the model: Enter on the check box reached the default button once, and the first
  // showing added no click.
  EXPECT_EQ(form.okClicks, 1);
}

TEST_F(PresenterTest, TabMovesTheFocusInTheModelAndOnScreen) {
  script.Then([&] {
    form.combo->SetFocus();
    // SetFocus changes only the model. Sync carries the focus to the widget, so that Tab starts
    // from the same control on both sides.
    presenter.Sync(form);
    Key(W("ComboChoice"), Qt::Key_Tab);
    EXPECT_EQ(form.ActiveControl(), form.check);
    EXPECT_TRUE(W("CheckMe")->hasFocus());
    // Qt reports Shift+Tab as a key of its own, Backtab.
    Key(W("CheckMe"), Qt::Key_Backtab);
    EXPECT_EQ(form.ActiveControl(), form.combo);
    EXPECT_TRUE(W("ComboChoice")->hasFocus());
    Click(W("ButtonOK"));
  });
  EXPECT_EQ(Show(), mrOk);
}

TEST_F(PresenterTest, AcceleratorsReachTheModelNotQtShortcuts) {
  script.Then([&] {
    // Alt+C toggles the check box once (the model), not twice (Qt's shortcut too).
    Key(presenter.WindowOf(form), Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(form.check->Checked);
    EXPECT_EQ(form.checkClicks, 1);
    EXPECT_TRUE(static_cast<QCheckBox*>(W("CheckMe"))->isChecked());
    // Alt+N: the label gives the focus to its focus control.
    Key(presenter.WindowOf(form), Qt::Key_N, Qt::AltModifier);
    EXPECT_EQ(form.ActiveControl(), form.combo);
    Key(presenter.WindowOf(form), Qt::Key_M, Qt::AltModifier);  // the button inside the panel
    // The move button's handler hides the check box, so its effect proves the click.
    EXPECT_FALSE(form.check->Visible);
    Click(W("ButtonOK"));
  });
  EXPECT_EQ(Show(), mrOk);
}

TEST_F(PresenterTest, ClickingACheckBoxTogglesTheModelOnce) {
  script.Then([&] {
    Click(W("CheckMe"));
    // If Qt toggled the box and the model did so too, the two would cancel out. The model is
    // therefore read after each click, and the widget is compared with it at the end.
    EXPECT_TRUE(form.check->Checked);
    Click(W("CheckMe"));
    EXPECT_FALSE(form.check->Checked);
    EXPECT_FALSE(static_cast<QCheckBox*>(W("CheckMe"))->isChecked());
    EXPECT_EQ(form.checkClicks, 2);
    EXPECT_EQ(form.ActiveControl(), form.check);
    Click(W("ButtonOK"));
  });
  EXPECT_EQ(Show(), mrOk);
}

TEST_F(PresenterTest, HandlersChangesAreRedrawn) {
  script.Then([&] {
    Click(W("ButtonMove"));
    EXPECT_FALSE(W("CheckMe")->isVisible());
    // The handler changed only Left, from 8 to 30; the top stays at 8.
    EXPECT_EQ(W("LabelName")->pos(), QPoint(30, 8));
    EXPECT_EQ(static_cast<QTableWidget*>(W("Grid"))->item(0, 0)->text(), "moved");
    Click(W("LabelName"));
    EXPECT_EQ(form.labelClicks, 1);
    EXPECT_EQ(form.ActiveControl(), form.combo);  // the label's focus control
    Click(W("ButtonOK"));
  });
  EXPECT_EQ(Show(), mrOk);
}

TEST_F(PresenterTest, GridCellsClicksKeysAndScrolling) {
  script.Then([&] {
    auto* table = static_cast<QTableWidget*>(W("Grid"));
    const QRect cell = table->visualRect(table->model()->index(1, 2));
    // visualRect is in the viewport's coordinates, so the click goes to the viewport and not to
    // the table around it.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    EXPECT_EQ(form.grid->Col(), 2);
    EXPECT_EQ(form.grid->Row(), 1);
    EXPECT_EQ(form.gridClicks, 1);
    EXPECT_EQ(form.ActiveControl(), form.grid);
    Key(table, Qt::Key_Down);
    EXPECT_EQ(form.grid->Row(), 2);
    EXPECT_EQ(table->currentRow(), 2);
    // Scrolling the bar scrolls the model; the bar moved by code does not.
    table->verticalScrollBar()->setValue(2);
    // The bar was moved by setValue, which does not count as a user action, so the model's top row
    // is still 0.
    EXPECT_EQ(form.scrolls, 0);
    // Sync draws from the model, which pulls the bar back from 2 to 0.
    presenter.Sync(form);
    EXPECT_EQ(table->verticalScrollBar()->value(), 0);
    // These are steps as a user makes them: each moves the model's top row by one and fires
    // OnTopLeftChanged once, giving 3 and 3.
    for (int i = 0; i < 3; ++i) table->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(form.grid->TopRow(), 3);
    EXPECT_EQ(form.scrolls, 3);
    // Moving below the view scrolls the model, and the bar follows it.
    form.grid->SetTopRow(0);
    presenter.Sync(form);
    for (int i = 0; i < 5; ++i) Key(table, Qt::Key_Down);
    // Scrolling left the current row at 2, so five presses reach 7. With about four rows in view
    // from row 0, the model has to scroll to keep that row visible.
    EXPECT_EQ(form.grid->Row(), 7);
    EXPECT_EQ(table->verticalScrollBar()->value(), form.grid->TopRow());
    EXPECT_GT(form.grid->TopRow(), 0);
    Click(W("ButtonOK"));
  });
  EXPECT_EQ(Show(), mrOk);
}

// The work is split into steps because the list opens and closes through the event loop; what is
// on screen is checked one step after the action that caused it.
TEST_F(PresenterTest, ComboListOpensAndChoosesThroughTheModel) {
  script
      .Then([&] {
        Click(W("ComboChoice"));
        EXPECT_TRUE(form.combo->DroppedDown);
        EXPECT_TRUE(static_cast<QComboBox*>(W("ComboChoice"))->view()->isVisible());
        EXPECT_EQ(form.ActiveControl(), form.combo);
      })
      .Then([&] {
        QWidget* list = static_cast<QComboBox*>(W("ComboChoice"))->view();
        Key(list, Qt::Key_Down);
        // The key changes the choice at once, and OnChange fires before Enter confirms it.
        EXPECT_EQ(form.combo->ItemIndex(), 1);
        EXPECT_EQ(form.changes, 1);
        Key(list, Qt::Key_Return);  // closes the list, not the form
        EXPECT_FALSE(form.combo->DroppedDown);
        // The form's default button is OK. A result still at mrNone shows that Enter went to the
        // open list and not to that button.
        EXPECT_EQ(form.ModalResult, mrNone);
      })
      .Then([&] {
        auto* combo = static_cast<QComboBox*>(W("ComboChoice"));
        EXPECT_FALSE(combo->view()->isVisible());
        EXPECT_EQ(combo->currentIndex(), 1);
        // Choosing with the mouse: the list's item.
        Click(combo);
      })
      .Then(
          [&] {
            auto* combo = static_cast<QComboBox*>(W("ComboChoice"));
            QAbstractItemView* list = combo->view();
            // Row 2 of the combo box's model is "Gamma", the third item.
            const QRect item = list->visualRect(combo->model()->index(2, 0));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
          },
          QApplication::doubleClickInterval() + 100)  // the list ignores the opening click's release
      .Then([&] {
        EXPECT_EQ(form.combo->ItemIndex(), 2);
        // One change came from the Down key and one from the mouse; opening and closing the list
        // added none.
        EXPECT_EQ(form.changes, 2);
        EXPECT_FALSE(form.combo->DroppedDown);
        Click(W("ButtonOK"));
      });
  EXPECT_EQ(Show(), mrOk);
}

TEST_F(PresenterTest, TheCaptionsCloseButtonCancels) {
  // close() sends the window the same close event as the button in its caption. The form has to
  // turn that into mrCancel.
  script.Then([&] { presenter.WindowOf(form)->close(); });
  EXPECT_EQ(Show(), mrCancel);
}

TEST_F(PresenterTest, AnExceptionFromAHandlerLeavesThroughShowModal) {
  // Qt does not support exceptions passing through its event handling, yet the caller has to
  // receive this one from ShowModal.
  form.onOk = [] { throw std::runtime_error("handler failed"); };
  script.Then([&] { Click(W("ButtonOK")); });
  // Show() is not used here because EXPECT_THROW has to wrap ShowModal itself, so the script is
  // started by hand.
  script.Start();
  EXPECT_THROW(presenter.ShowModal(form), std::runtime_error);
  // A handler's exception must leave the same state as a normal close: no open form, and the form
  // marked as not visible.
  EXPECT_TRUE(presenter.OpenForms().empty());
  EXPECT_FALSE(form.Visible);
}

TEST_F(PresenterTest, AFormAlreadyOnScreenIsNotShownTwice) {
  int nested = -1;
  // The form is asked to show itself from within its own loop. The inner call answers mrCancel
  // without a second window, and the outer loop still ends with mrOk. The -1 proves that the inner
  // call took place.
  form.onOk = [&] { nested = presenter.ShowModal(form); };
  script.Then([&] { Click(W("ButtonOK")); });
  EXPECT_EQ(Show(), mrOk);
  EXPECT_EQ(nested, mrCancel);
}

TEST_F(PresenterTest, AModalResultSetOutsideInputEndsTheLoop) {
  // No widget event comes with this change, so the loop has to notice the result in the model by
  // itself.
  script.Then([&] { form.ModalResult = mrRetry; });
  EXPECT_EQ(Show(), mrRetry);
}

// --- message boxes, nested forms and file dialogs ---------------------------------------

TEST_F(PresenterTest, MessageBoxesShowCaptionAndLinesAndGiveTheActivationBack) {
  bool boxSeen = false;
  // Without a modal result the OK click runs the hook and leaves the form open, so the return from
  // the box can be observed.
  form.ok->ModalResult = mrNone;
  // The text uses the form library's conventions: a carriage return breaks the line, and a doubled
  // ampersand stands for a single one.
  form.onOk = [&] { platform::ShowMessageBox("Selvane Error", "First line.\rR&&D second line", MessageKind::Error); };
  script
      .Then([&] {
        EXPECT_EQ(form.activations, 1);
        Click(W("ButtonOK"));  // the box is up until the next step closes it
      })
      .Then([&] {
        QMessageBox* box = gui_test::TopMessageBox();
        ASSERT_NE(box, nullptr);
        // Set in the step and checked at the end, because a failed ASSERT leaves only the step's
        // lambda.
        boxSeen = true;
        EXPECT_EQ(box->windowTitle(), "Selvane Error");
        EXPECT_EQ(box->text(), "First line.\nR&D second line");
        EXPECT_EQ(box->icon(), QMessageBox::Critical);
        EXPECT_EQ(box->parentWidget(), presenter.WindowOf(form));
        // The form loses the activation while the box is up, which is what lets OnActivate fire
        // again afterwards.
        EXPECT_FALSE(form.Active);
        Click(box->button(QMessageBox::Ok));
      })
      .Then([&] {
        EXPECT_EQ(gui_test::TopMessageBox(), nullptr);
        EXPECT_EQ(form.activations, 2);  // active again
        EXPECT_TRUE(form.Active);
        EXPECT_TRUE(presenter.WindowOf(form)->isVisible());
        Click(W("ButtonCancel"));
      });
  EXPECT_EQ(Show(), mrCancel);
  EXPECT_TRUE(boxSeen);
}

TEST_F(PresenterTest, ANestedFormSitsOverItsOwnerAndReactivatesIt) {
  SmallForm inner;
  inner.Caption = "Inner";
  // Filled only when the inner ShowModal returns, so a value of mrOk in the last step also shows
  // that the nested loop has ended.
  int innerResult = -1;
  form.ok->ModalResult = mrNone;
  form.onOk = [&] { innerResult = presenter.ShowModal(inner); };
  script.Then([&] { Click(W("ButtonOK")); })
      .Then([&] {
        // Both forms are open at once: the first one's OK handler is still waiting inside the
        // inner form's loop.
        ASSERT_EQ(presenter.OpenForms().size(), 2u);
        EXPECT_EQ(presenter.WindowOf(inner)->parentWidget(), presenter.WindowOf(form));
        // Input for the form beneath is blocked while the inner one is up.
        Key(presenter.WidgetOf(inner, "CheckMe"), Qt::Key_Space);
        EXPECT_TRUE(inner.check->Checked);
        EXPECT_FALSE(form.check->Checked);
        Click(presenter.WidgetOf(inner, "ButtonOK"));
      })
      .Then([&] {
        EXPECT_EQ(innerResult, mrOk);
        // One activation from the first showing and one from the inner form's closing.
        EXPECT_EQ(form.activations, 2);
        Click(W("ButtonCancel"));
      });
  EXPECT_EQ(Show(), mrCancel);
}

TEST(FileDialog, ChoosesAFileWithThePromptAndFilters) {
  gui_test::InstalledPresenter presenter;
  fixture::TempDir dir;
  const std::string file = dir.File("BOARD.MAX");
  // The dialog accepts only existing files. The temporary stream is closed at the end of the
  // statement, so the file is complete before the dialog opens.
  std::ofstream(file) << "x";
  FileDialogRequest request;
  request.Prompt = "Orcad Layout File";
  request.Filters = {"Orcad Max Layout File (*.max)", "All Files (*.*)"};
  request.Path = file;

  gui_test::Script script(presenter);
  script.Then([&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Orcad Layout File");
    // The first filter gains the upper-case pattern, so BOARD.MAX also matches on a file system
    // that tells cases apart; "*.*" stays as it is.
    EXPECT_EQ(dialog->nameFilters(), QStringList({"Orcad Max Layout File (*.max *.MAX)", "All Files (*.*)"}));
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    dialog->selectFile(QString::fromStdString(file));
    QMetaObject::invokeMethod(dialog, "accept");
  });
  script.Start();
  std::string chosen;
  EXPECT_TRUE(presenter.ChooseFile(request, chosen));
  EXPECT_EQ(chosen, file);

  gui_test::Script cancel(presenter);
  cancel.Then([&] { qobject_cast<QDialog*>(QApplication::activeModalWidget())->reject(); });
  cancel.Start();
  // Starts with a value of its own, so that a cancelled dialog can be seen to leave the caller's
  // string alone.
  std::string unchanged = "kept";
  EXPECT_FALSE(presenter.ChooseFile(request, unchanged));
  EXPECT_EQ(unchanged, "kept");
}

// --- texts -------------------------------------------------------------------------

TEST(Texts, MessageTextsShowAsTheFormLibraryShowsThem) {
  // The rules behind the table: "\r" and "\r\n" both become one "\n", even at the end; "&&"
  // becomes "&"; a single "&" marks an accelerator and is dropped, also as the last character.
  const struct {
    const char* Given;
    const char* Shown;
  } cases[] = {
      {"one\rtwo", "one\ntwo"},
      {"one\r\ntwo", "one\ntwo"},
      {"ends\r", "ends\n"},
      {"R&&D", "R&D"},
      {"&Alone", "Alone"},
      {"tail&", "tail"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(tarsel_gui::MessageText(c.Given), QString(c.Shown)) << c.Given;
  // Byte E9 is an accented e in the Windows Western code page, and in UTF-8 the same letter takes
  // the two bytes C3 A9.
  EXPECT_EQ(tarsel_gui::ToQt("caf\xe9"), QString::fromUtf8("caf\xc3\xa9"));  // ANSI text
}

// A pattern is kept as given and followed by its lower-case and upper-case forms where these
// differ from it: "*.Max" grows to three patterns, "*.txt" to two, and "*.*" stays one. Text
// without a parenthesised list passes unchanged.
TEST(Texts, FileFiltersAlsoMatchUpperCaseNames) {
  const struct {
    const char* Given;
    const char* Shown;
  } cases[] = {
      {"Orcad Max Layout File (*.max)", "Orcad Max Layout File (*.max *.MAX)"},
      {"Orcad Max Library File (*.llb)", "Orcad Max Library File (*.llb *.LLB)"},
      {"All Files (*.*)", "All Files (*.*)"},
      {"Mixed (*.Max *.txt)", "Mixed (*.Max *.max *.MAX *.txt *.TXT)"},
      {"No patterns", "No patterns"},
  };
  for (const auto& c : cases) EXPECT_EQ(tarsel_gui::FileFilter(c.Given), QString(c.Shown)) << c.Given;
}

}  // namespace
