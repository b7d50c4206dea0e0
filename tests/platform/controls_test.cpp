// The control model driven directly, without a presenter.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/forms.h"
#include "small_form.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace platform;
using forms_test::SmallForm;

// --- default and cancel buttons ------------------------------------------------------

TEST(FormKeys, EnterOnAControlThatIgnoresItClicksTheDefaultButton) {
  // SmallForm's handlers log what they hear as strings in Events, so one expectation checks both
  // which handlers ran and in what order. The number after a key event is the key code, 13 for
  // Enter.
  SmallForm form;
  ASSERT_TRUE(form.PressKey(form.Check, vk::Enter));
  EXPECT_THAT(form.Events, ElementsAre("check keydown 13", "ok click"));
  EXPECT_EQ(form.ModalResult, mrOk);
  // Enter goes past the check box to the default button. It must not toggle the box on the way, as
  // Space does.
  EXPECT_FALSE(form.Check->Checked);
}

TEST(FormKeys, EscapeClicksTheCancelButton) {
  SmallForm form;
  // The combo's list is closed here. With an open list Escape would only close the list and never
  // reach the cancel button.
  ASSERT_TRUE(form.PressKey(form.Combo, vk::Escape));
  EXPECT_THAT(form.Events, ElementsAre("combo keydown 27", "cancel click"));
  EXPECT_EQ(form.ModalResult, mrCancel);
}

TEST(FormKeys, AControlConsumingEnterPreventsTheDefault) {
  SmallForm form;
  form.ConsumeEnterOnCheck = true;
  // PressKey still returns true: the result says that the key was delivered, not that a button was
  // clicked.
  ASSERT_TRUE(form.PressKey(form.Check, vk::Enter));
  EXPECT_THAT(form.Events, ElementsAre("check keydown 13"));
  EXPECT_EQ(form.ModalResult, mrNone);
}

TEST(FormKeys, EnterOnAFocusedButtonPressesThatButton) {
  SmallForm form;
  // Ok is the form's default button, yet the focused Cancel wins. The log holds the click alone,
  // so Ok was not clicked as well.
  form.PressKey(form.Cancel, vk::Enter);
  EXPECT_THAT(form.Events, ElementsAre("cancel click"));
  EXPECT_EQ(form.ModalResult, mrCancel);
}

TEST(FormKeys, NoDefaultButtonLetsEnterThroughAsACharacter) {
  SmallForm form;
  // With no default button to use Enter up, the key goes on to its second stage and arrives as
  // character 13, after the key down.
  form.Ok->Default = false;
  form.PressKey(form.Grid, vk::Enter);
  EXPECT_THAT(form.Events, ElementsAre("grid keydown 13", "grid keypress 13"));
  EXPECT_EQ(form.ModalResult, mrNone);
}

TEST(FormKeys, DisabledOrHiddenDefaultButtonIsNotClicked) {
  for (bool hide : {false, true}) {
    // A fresh form for each pass keeps the two cases apart, so the button is either disabled or
    // hidden, never both.
    SmallForm form;
    (hide ? form.Ok->Visible : form.Ok->Enabled) = false;
    form.PressKey(form.Check, vk::Enter);
    EXPECT_EQ(form.ModalResult, mrNone) << (hide ? "hidden" : "disabled");
    // The check box still hears the key down. Only the click on the default button falls away.
    EXPECT_THAT(form.Events, ElementsAre("check keydown 13"));
  }
}

TEST(FormKeys, FormPreviewSeesTheKeyFirstAndMayConsumeIt) {
  SmallForm form;
  form.KeyPreview = true;
  // The handler takes the key by reference, and setting it to 0 uses it up. Neither the check box
  // nor the cancel button then sees Escape, so the log ends after the form's own entry.
  form.OnKeyDown = [&](Component& sender, uint16_t& key, ShiftState) {
    form.Events.push_back("form keydown " + std::to_string(key));
    EXPECT_EQ(&sender, &form);
    if (key == vk::Escape) key = 0;
  };
  form.PressKey(form.Check, vk::Escape);
  EXPECT_THAT(form.Events, ElementsAre("form keydown 27"));
  EXPECT_EQ(form.ModalResult, mrNone);

  // Without preview the form's handler only hears keys pressed on the form.
  form.Events.clear();
  form.KeyPreview = false;
  // The form's handler is still attached and would still zero Escape. That the cancel button is
  // clicked shows the handler was not asked.
  form.PressKey(form.Check, vk::Escape);
  EXPECT_THAT(form.Events, ElementsAre("check keydown 27", "cancel click"));
  form.Events.clear();
  form.ModalResult = mrNone;
  // A null control stands for a key pressed on the form itself. The handler hears it even without
  // preview and zeroes it, so no cancel click follows.
  form.PressKey(nullptr, vk::Escape);
  EXPECT_THAT(form.Events, ElementsAre("form keydown 27"));
}

TEST(FormKeys, KeysOnControlsThatCannotTakeTheFocusAreRefused) {
  SmallForm form;
  form.Combo->Visible = false;
  // The refusal comes before any handler runs: PressKey returns false, nothing is logged, and
  // Space leaves the check box as it was.
  EXPECT_FALSE(form.PressKey(form.Combo, vk::Down));
  form.Check->Enabled = false;
  EXPECT_FALSE(form.PressKey(form.Check, vk::Space));
  EXPECT_FALSE(form.Check->Checked);
  EXPECT_THAT(form.Events, IsEmpty());
}

// --- focus and the tab sequence --------------------------------------------------------

TEST(FormFocus, TabFollowsTabOrderThroughContainersAndSkipsWhatCannotFocus) {
  // A bare form is used so that the sequence holds just the controls added here.
  Form form("F");
  auto& first = form.Add<Button>("First");
  auto& panel = form.Add<Panel>("Panel");
  // The second argument of Add names the parent. Without it the control sits directly on the form.
  auto& inPanel = form.Add<CheckBox>("InPanel", &panel);
  auto& label = form.Add<Label>("Label");
  auto& hidden = form.Add<Button>("Hidden");
  hidden.Visible = false;
  auto& last = form.Add<Button>("Last");
  auto& pages = form.Add<PageControl>("Pages");
  TabSheet& sheet1 = pages.AddSheet("Sheet1", "One");
  TabSheet& sheet2 = pages.AddSheet("Sheet2", "Two");
  auto& onSheet1 = form.Add<CheckBox>("OnSheet1", &sheet1);
  auto& onSheet2 = form.Add<CheckBox>("OnSheet2", &sheet2);
  (void)label;
  // Put Last before the panel.
  last.TabOrder = 1;
  // TabOrder ranks a control among the children of its own parent. First stays at 0, Last takes 1
  // and the panel 2, so the panel's child comes after Last although it was created earlier.
  panel.TabOrder = 2;

  // Containers do not appear themselves; their children stand in their place. The label, the
  // hidden button and the check box on the second sheet are left out.
  EXPECT_THAT(form.TabSequence(), ElementsAre(&first, &last, &inPanel, &onSheet1));
  EXPECT_TRUE(onSheet1.Showing());
  // The sheet added first is the one on show, so what lies on the second sheet is not showing
  // although nobody hid it.
  EXPECT_FALSE(onSheet2.Showing());

  // Nothing has the focus yet, so moving to the next control starts at the head of the sequence.
  form.SelectNext();
  EXPECT_EQ(form.ActiveControl(), &first);
  form.PressKey(form.ActiveControl(), vk::Tab);
  EXPECT_EQ(form.ActiveControl(), &last);
  form.PressKey(form.ActiveControl(), vk::Tab, {.Shift = true});
  EXPECT_EQ(form.ActiveControl(), &first);
  // First heads the sequence, so one step back from it lands on the last entry, the check box on
  // the first sheet.
  form.PressKey(form.ActiveControl(), vk::Tab, {.Shift = true});
  EXPECT_EQ(form.ActiveControl(), &onSheet1);  // wraps round

  // Disabling a container also bars its children from the focus. The refused SetFocus must leave
  // the active control where it was.
  panel.Enabled = false;
  EXPECT_FALSE(inPanel.CanFocus());
  EXPECT_FALSE(inPanel.SetFocus());
  EXPECT_EQ(form.ActiveControl(), &onSheet1);
}

TEST(FormFocus, LabelClickAndAcceleratorFocusItsControl) {
  SmallForm form;
  auto& label = form.Add<Label>("GridLabel");
  // The ampersand marks the next letter, here L, as the accelerator that is used with Alt.
  label.Caption = "&Layer Mapping";
  label.FocusControl = form.Grid;
  int clicks = 0;
  label.OnClick = [&](Component&) { ++clicks; };

  // A click on the label does two things: it runs OnClick and hands the focus to FocusControl.
  EXPECT_TRUE(form.ClickControl(label));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(form.ActiveControl(), form.Grid);

  // The focus is moved away from the grid first. Otherwise the next check would pass even if the
  // accelerator did nothing.
  form.Combo->SetFocus();
  // The key is pressed on the combo, but the accelerator belongs to the label, so the search has
  // to cover the form's other controls too.
  form.PressKey(form.Combo, 'L', {.Alt = true});
  EXPECT_EQ(form.ActiveControl(), form.Grid);
  EXPECT_EQ(clicks, 1);  // the accelerator does not click the label

  // Alt+V is the check box's accelerator: it takes the focus and toggles.
  form.PressKey(form.Grid, 'V', {.Alt = true});
  EXPECT_EQ(form.ActiveControl(), form.Check);
  EXPECT_TRUE(form.Check->Checked);
}

// --- check boxes ------------------------------------------------------------------------

TEST(CheckBoxes, UserClicksAndSpaceToggleAndFireButCodeDoesNot) {
  SmallForm form;
  form.Check->Checked = true;  // in code: no event
  EXPECT_THAT(form.Events, IsEmpty());

  // The box was checked from code just above, so the first user click turns it off. That is why
  // the log starts with "off".
  EXPECT_TRUE(form.ClickControl(*form.Check));
  EXPECT_FALSE(form.Check->Checked);
  EXPECT_EQ(form.ActiveControl(), form.Check);
  form.PressKey(form.Check, vk::Space);
  EXPECT_TRUE(form.Check->Checked);
  // The handler logs the state after the toggle. For Space the key down comes first and the click
  // follows from it.
  EXPECT_THAT(form.Events, ElementsAre("check click off", "check keydown 32", "check click on"));

  form.Check->Enabled = false;
  // A disabled box refuses the click, so it keeps the checked state that Space gave it.
  EXPECT_FALSE(form.ClickControl(*form.Check));
  EXPECT_TRUE(form.Check->Checked);
}

TEST(CheckBoxes, ThemedVariantsBehaveAsTheirBase) {
  Form form("F");
  auto& box = form.Add<ThemeCheckBox>("Themed");
  auto& button = form.Add<ThemeButton>("Close");
  button.Default = true;
  button.ModalResult = mrOk;
  form.ClickControl(box);
  EXPECT_TRUE(box.Checked);
  EXPECT_STREQ(box.KindName(), "ThemeCheckBox");
  // Find accepts a derived type when asked for its base, while KindName still reports the type
  // that was really created.
  EXPECT_EQ(form.Find<CheckBox>("Themed"), &box);
  // The check box does not use Enter, so the key falls through to the themed button, which serves
  // as the default like a plain one.
  form.PressKey(&box, vk::Enter);
  EXPECT_EQ(form.ModalResult, mrOk);
  EXPECT_EQ(form.DefaultButton(), &button);
}

// --- combo boxes ------------------------------------------------------------------------

TEST(ComboBoxes, ChoosingAnItemFiresOnChangeWithTheNewText) {
  SmallForm form;
  // The list is opened by hand so that the check below can show that Choose closes it.
  form.Combo->DroppedDown = true;
  EXPECT_TRUE(form.Combo->Choose(2));
  EXPECT_EQ(form.Combo->Text(), "Gamma");
  EXPECT_FALSE(form.Combo->DroppedDown);
  // Indexes run from 0 and the list has three items, so 3 is just past the end. Both refused calls
  // leave the log without a second change event.
  EXPECT_FALSE(form.Combo->Choose(3));
  EXPECT_FALSE(form.Combo->Choose(-1));
  EXPECT_THAT(form.Events, ElementsAre("combo change Gamma"));
}

TEST(ComboBoxes, SelectionInCodeIsSilentAndOutOfRangeSelectsNothing) {
  SmallForm form;
  form.Combo->SetItemIndex(1);
  EXPECT_EQ(form.Combo->Text(), "Beta");
  // An index past the end clears the selection to -1 and empties the text; it does not leave Beta
  // selected.
  form.Combo->SetItemIndex(7);
  EXPECT_EQ(form.Combo->ItemIndex(), -1);
  EXPECT_EQ(form.Combo->Text(), "");
  EXPECT_EQ(form.Combo->IndexOf("Gamma"), 2);
  // IndexOf compares with regard to case, unlike the selection by a typed letter.
  EXPECT_EQ(form.Combo->IndexOf("gamma"), -1);
  EXPECT_THAT(form.Events, IsEmpty());
}

TEST(ComboBoxes, ArrowKeysMoveTheSelectionWithinTheItems) {
  SmallForm form;
  // The selection starts at -1, so the first Down selects item 0, Alpha. Three presses reach Gamma
  // at index 2, the fourth changes nothing, and Up then goes back to index 1, Beta.
  for (int i = 0; i < 4; ++i) form.PressKey(form.Combo, vk::Down);
  form.PressKey(form.Combo, vk::Up);
  EXPECT_THAT(form.Events, ElementsAre("combo keydown 40", "combo change Alpha", "combo keydown 40",
                                       "combo change Beta", "combo keydown 40", "combo change Gamma",
                                       "combo keydown 40",  // at the end: no change
                                       "combo keydown 38", "combo change Beta"));
}

TEST(ComboBoxes, F4AndAltDownOpenTheListAndEnterClosesIt) {
  SmallForm form;
  form.PressKey(form.Combo, vk::F4);
  EXPECT_TRUE(form.Combo->DroppedDown);
  form.PressKey(form.Combo, vk::Enter);  // closes the list, not the form
  EXPECT_FALSE(form.Combo->DroppedDown);
  EXPECT_EQ(form.ModalResult, mrNone);
  form.PressKey(form.Combo, vk::Down, {.Alt = true});
  EXPECT_TRUE(form.Combo->DroppedDown);
  EXPECT_EQ(form.Combo->ItemIndex(), -1);  // Alt+Down does not select
  // An open list uses Escape up, so the cancel button is not clicked and ModalResult stays mrNone.
  form.PressKey(form.Combo, vk::Escape);
  EXPECT_FALSE(form.Combo->DroppedDown);
  EXPECT_EQ(form.ModalResult, mrNone);
  form.PressKey(form.Combo, vk::Escape);  // a closed list lets Escape through
  EXPECT_EQ(form.ModalResult, mrCancel);
}

TEST(ComboBoxes, TypedLetterSelectsTheNextItemUnlessSwallowed) {
  SmallForm form;
  // Key 71 becomes character 103, a small g, and still finds Gamma, so the match on the first
  // letter ignores case.
  form.PressKey(form.Combo, 'G');
  EXPECT_EQ(form.Combo->Text(), "Gamma");
  form.SwallowComboChars = true;
  // With the flag set, the character is dropped after its handler ran. Key 65 is logged as down
  // and as character 97, but Alpha is not selected and no change fires.
  form.PressKey(form.Combo, 'A');
  EXPECT_EQ(form.Combo->Text(), "Gamma");
  EXPECT_THAT(form.Events, ElementsAre("combo keydown 71", "combo keypress 103", "combo change Gamma",
                                       "combo keydown 65", "combo keypress 97"));
}

// --- the string grid --------------------------------------------------------------------

TEST(StringGrids, StartsAsTheFormLibraryAndKeepsCountsSound) {
  Form form("F");
  auto& grid = form.Add<StringGrid>("G");
  EXPECT_EQ(grid.ColCount(), 5);
  EXPECT_EQ(grid.RowCount(), 5);
  EXPECT_EQ(grid.FixedCols(), 1);
  EXPECT_EQ(grid.FixedRows(), 1);
  // The current cell starts just past the fixed column and row, so both indexes are 1 and not 0.
  EXPECT_EQ(grid.Col(), 1);
  EXPECT_EQ(grid.Row(), 1);
  EXPECT_EQ(grid.ColWidth(4), 64);

  // There must be fewer fixed rows than rows. With one row left, FixedRows falls from 1 to 0, and
  // the current row is pulled back from 1 to 0.
  grid.SetRowCount(0);  // one row at least; the fixed row gives way
  EXPECT_EQ(grid.RowCount(), 1);
  EXPECT_EQ(grid.FixedRows(), 0);
  EXPECT_EQ(grid.Row(), 0);

  // Writing outside the grid is dropped without an error, and reading there gives an empty text.
  // Column widths follow the same rule and read as 0.
  grid.SetCell(9, 9, "lost");
  EXPECT_EQ(grid.Cell(9, 9), "");
  EXPECT_EQ(grid.Cell(-1, 0), "");
  grid.SetColWidth(12, 5);
  EXPECT_EQ(grid.ColWidth(12), 0);
  grid.SetCell(2, 0, "kept");
  // Growing from one row to three keeps the cells that are already there.
  grid.SetRowCount(3);
  EXPECT_EQ(grid.Cell(2, 0), "kept");
}

TEST(StringGrids, CellClickSetsTheCurrentCellBeforeOnClick) {
  SmallForm form;
  // ClickCell takes the column first, then the row. The grid has three columns and twenty rows, so
  // the valid indexes end at 2 and 19.
  EXPECT_TRUE(form.Grid->ClickCell(2, 3));
  EXPECT_EQ(form.ActiveControl(), form.Grid);
  EXPECT_FALSE(form.Grid->ClickCell(3, 0));   // no fourth column
  EXPECT_FALSE(form.Grid->ClickCell(0, 20));  // no row 20
  form.Grid->ClickCell(2, 3);                 // the same cell clicks again
  // The logged position is already the clicked cell, so the current cell moved before the handler
  // ran. The two refused clicks left no entry.
  EXPECT_THAT(form.Events, ElementsAre("grid click 2,3 top 0", "grid click 2,3 top 0"));
}

TEST(StringGrids, MovingTheCurrentCellInCodeFiresOnClickOnlyOnChange) {
  SmallForm form;
  form.Grid->SetRow(4);
  // Setting the same row again is not a change and fires nothing, unlike a repeated ClickCell.
  form.Grid->SetRow(4);
  form.Grid->SetCol(2);
  form.Grid->SetRow(25);  // outside: ignored
  EXPECT_THAT(form.Events, ElementsAre("grid click 0,4 top 0", "grid click 2,4 top 0"));
  form.Events.clear();
  // Five rows are visible, so row 12 becomes the bottom line when the top row is 12 - 5 + 1 = 8.
  // The scroll event comes first, and the click handler already sees top 8.
  form.Grid->SetRow(12);  // scrolls it into view first
  EXPECT_THAT(form.Events, ElementsAre("grid top 8", "grid click 2,12 top 8"));
}

TEST(StringGrids, ArrowKeysFireOnClickAndKeepTheCurrentRowInView) {
  SmallForm form;
  // The top rows expected below depend on this count, so the test stops here if it differs.
  ASSERT_EQ(form.Grid->VisibleRowCount(), 5);
  // Rows 1 to 4 fit below top row 0. From row 5 on, the view moves by one row with each press, so
  // row 7 ends with top 7 - 4 = 3.
  for (int i = 0; i < 7; ++i) form.PressKey(form.Grid, vk::Down);
  EXPECT_EQ(form.Grid->Row(), 7);
  EXPECT_EQ(form.Grid->TopRow(), 3);
  std::vector<std::string> clicks, tops;
  for (const auto& e : form.Events) {
    // A search with rfind from position 0 can match only at the start, so this is a prefix test.
    // The key down entries match neither prefix and drop out.
    if (e.rfind("grid click", 0) == 0) clicks.push_back(e);
    if (e.rfind("grid top", 0) == 0) tops.push_back(e);
  }
  EXPECT_THAT(clicks, ElementsAre("grid click 0,1 top 0", "grid click 0,2 top 0", "grid click 0,3 top 0",
                                  "grid click 0,4 top 0", "grid click 0,5 top 1", "grid click 0,6 top 2",
                                  "grid click 0,7 top 3"));
  EXPECT_THAT(tops, ElementsAre("grid top 1", "grid top 2", "grid top 3"));

  // Up inside the view does not scroll; above it, the view follows.
  form.Events.clear();
  // Five presses go from row 7 to row 2. Rows 6 to 3 are still in view with top row 3; only the
  // step to row 2 pulls the top row up to 2.
  for (int i = 0; i < 5; ++i) form.PressKey(form.Grid, vk::Up);
  EXPECT_EQ(form.Grid->Row(), 2);
  EXPECT_EQ(form.Grid->TopRow(), 2);
  EXPECT_GE(form.Grid->Row(), form.Grid->TopRow());
  EXPECT_LT(form.Grid->Row(), form.Grid->TopRow() + form.Grid->VisibleRowCount());
}

// One case of the table below: the start cell, the key with its shift state and the Tabs option,
// then the expected cell, top row and whether a grid click is due. The table fills the fields by
// position, so their order must match it.
struct GridKeyCase {
  const char* Name;
  int StartCol, StartRow;
  uint16_t Key;
  ShiftState Shift;
  bool Tabs;
  int Col, Row, Top;
  bool Clicked;
};

class GridKeys : public ::testing::TestWithParam<GridKeyCase> {};

TEST_P(GridKeys, MovesTheCurrentCell) {
  const GridKeyCase& c = GetParam();
  SmallForm form;
  // This option decides whether Tab walks through the cells or leaves the grid.
  form.Grid->Options.Tabs = c.Tabs;
  form.Grid->FocusCell(c.StartCol, c.StartRow);
  // Moving to the start cell may itself log a click or a scroll. The log is cleared so that only
  // the effect of the key counts.
  form.Events.clear();
  form.PressKey(form.Grid, c.Key, c.Shift);
  EXPECT_EQ(form.Grid->Col(), c.Col);
  EXPECT_EQ(form.Grid->Row(), c.Row);
  EXPECT_EQ(form.Grid->TopRow(), c.Top);
  bool clicked = false;
  for (const auto& e : form.Events) clicked |= e.rfind("grid click", 0) == 0;
  EXPECT_EQ(clicked, c.Clicked);
}

// With twenty rows and five visible, the last possible top row is 20 - 5 = 15, as in CtrlEnd.
// PageDown goes from row 0 to row 5 and needs top row 5 - 4 = 1. Tab runs along the row, from
// column 2 to column 0 of the next row, and from the last cell back to the first. The function at
// the end names each test after its case, so the names must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, GridKeys,
    ::testing::Values(GridKeyCase{"UpAtTop", 1, 0, vk::Up, {}, false, 1, 0, 0, false},
                      GridKeyCase{"DownAtBottom", 1, 19, vk::Down, {}, false, 1, 19, 15, false},
                      GridKeyCase{"Right", 1, 0, vk::Right, {}, false, 2, 0, 0, true},
                      GridKeyCase{"RightAtEdge", 2, 0, vk::Right, {}, false, 2, 0, 0, false},
                      GridKeyCase{"PageDown", 0, 0, vk::PageDown, {}, false, 0, 5, 1, true},
                      GridKeyCase{"CtrlEnd", 0, 0, vk::End, {.Ctrl = true}, false, 2, 19, 15, true},
                      GridKeyCase{"AltDownStays", 2, 3, vk::Down, {.Alt = true}, false, 2, 3, 0, false},
                      GridKeyCase{"TabNextCell", 0, 0, vk::Tab, {}, true, 1, 0, 0, true},
                      GridKeyCase{"TabWrapsToNextRow", 2, 0, vk::Tab, {}, true, 0, 1, 0, true},
                      GridKeyCase{"TabWrapsToFirstCell", 2, 19, vk::Tab, {}, true, 0, 0, 0, true},
                      GridKeyCase{"ShiftTabBack", 0, 1, vk::Tab, {.Shift = true}, true, 2, 0, 0, true},
                      GridKeyCase{"TabWithoutOptionLeaves", 0, 0, vk::Tab, {}, false, 0, 0, 0, false}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(StringGrids, TabWithoutTheOptionMovesTheFocusOn) {
  SmallForm form;
  form.PressKey(form.Grid, vk::Tab);
  EXPECT_EQ(form.ActiveControl(), form.Combo);
}

TEST(StringGrids, SpaceComesThroughAsAKeyPress) {
  SmallForm form;
  // Space has no use of its own in the grid, so it goes on from the key down to the character
  // stage with code 32.
  form.PressKey(form.Grid, vk::Space);
  EXPECT_THAT(form.Events, ElementsAre("grid keydown 32", "grid keypress 32"));
}

TEST(StringGrids, MovedColumnsAndRowsCarryTheirCellsAndFire) {
  SmallForm form;
  std::vector<std::string> moves;
  form.Grid->OnColumnMoved = [&](Component&, int from, int to) {
    moves.push_back("col " + std::to_string(from) + ">" + std::to_string(to));
  };
  form.Grid->OnRowMoved = [&](Component&, int from, int to) {
    moves.push_back("row " + std::to_string(from) + ">" + std::to_string(to));
  };
  // An unusual width marks column 0, so the test can tell that the width travels with the cells.
  form.Grid->SetColWidth(0, 103);
  // ColMoving is still off at this point, so the move is refused and no handler is called.
  EXPECT_FALSE(form.Grid->MoveColumn(0, 2));  // not allowed without the option
  form.Grid->Options.ColMoving = true;
  form.Grid->Options.RowMoving = true;
  EXPECT_TRUE(form.Grid->MoveColumn(0, 2));
  // Column 0 held the "row N" texts, and they are now found in column 2.
  EXPECT_EQ(form.Grid->Cell(2, 5), "row 5");
  EXPECT_EQ(form.Grid->ColWidth(2), 103);
  // Taking row 2 to the top pushes the rows above it down by one, so the order becomes row 2, row
  // 0, row 1.
  EXPECT_TRUE(form.Grid->MoveRow(2, 0));
  EXPECT_EQ(form.Grid->Cell(2, 0), "row 2");
  EXPECT_EQ(form.Grid->Cell(2, 2), "row 1");
  EXPECT_FALSE(form.Grid->MoveRow(0, 20));
  EXPECT_THAT(moves, ElementsAre("col 0>2", "row 2>0"));
}

// --- forms --------------------------------------------------------------------------------

TEST(Forms, FindControlsByNameAndKind) {
  SmallForm form;
  EXPECT_EQ(form.FindControl("ButtonOK"), form.Ok);
  EXPECT_EQ(form.Find<Button>("ButtonCancel"), form.Cancel);
  // A control named Grid exists, but it is not a button. Asking for the wrong kind gives null,
  // just like an unknown name.
  EXPECT_EQ(form.Find<Button>("Grid"), nullptr);
  EXPECT_EQ(form.FindControl("Nothing"), nullptr);
  EXPECT_EQ(form.FindControl(""), nullptr);
  EXPECT_EQ(form.Controls().size(), 5u);
}

TEST(Forms, RefusesClashingNamesAndForeignOrNonContainerParents) {
  SmallForm form;
  EXPECT_THROW(form.Add<Button>("ButtonOK"), std::invalid_argument);
  // A check box is not a container and cannot be a parent. Further down, a panel is refused
  // because it belongs to another form.
  EXPECT_THROW(form.Add<Button>("InCheck", form.Check), std::invalid_argument);
  Form other("Other");
  auto& panel = other.Add<Panel>("Panel");
  EXPECT_THROW(form.Add<Button>("InOther", &panel), std::invalid_argument);
  // The count is unchanged, so a refused Add leaves no half-added control behind.
  EXPECT_EQ(form.Controls().size(), 5u);
}

TEST(Forms, ControlsKeepTheirPlaceRelativeToTheirParentAndTabOrderFollowsCreation) {
  Form form("F");
  auto& panel = form.Add<Panel>("Panel1");
  panel.SetBounds(12, 316, 270, 43);
  panel.BevelOuter = BevelStyle::Lowered;
  auto& a = form.Add<Button>("A", &panel);
  a.SetBounds(1, 20, 134, 22);
  auto& b = form.Add<Button>("B", &panel);
  EXPECT_EQ(a.Parent(), &panel);
  // Left and Top count from the parent's corner, so the value stays 1 and does not become 12 + 1 =
  // 13.
  EXPECT_EQ(a.Left, 1);
  EXPECT_EQ(a.Top, 20);
  // Each parent numbers its children from 0, so the panel and its first button can both have tab
  // order 0.
  EXPECT_EQ(a.TabOrder, 0);
  EXPECT_EQ(b.TabOrder, 1);
  EXPECT_EQ(panel.TabOrder, 0);
  EXPECT_THAT(form.ChildrenOf(&panel), ElementsAre(&a, &b));
  // Nothing is set on the button itself. Hiding its parent is enough to hide it and to make it
  // refuse clicks.
  panel.Visible = false;
  EXPECT_FALSE(a.Showing());
  EXPECT_FALSE(form.ClickControl(a));
}

TEST(Forms, ButtonClickRunsOnClickThenSetsItsModalResult) {
  SmallForm form;
  // The handler logs the result it finds. A 0 here shows that the button stores its own
  // ModalResult only after OnClick has returned.
  form.Ok->OnClick = [&](Component&) {
    form.Events.push_back("ok click with result " + std::to_string(form.ModalResult));
  };
  form.Ok->Click();
  EXPECT_THAT(form.Events, ElementsAre("ok click with result 0"));
  EXPECT_EQ(form.ModalResult, mrOk);

  // A button without a modal result leaves the form's alone.
  auto& plain = form.Add<Button>("Plain");
  form.ModalResult = mrNone;
  form.ClickControl(plain);
  EXPECT_EQ(form.ModalResult, mrNone);
}

TEST(Forms, OnDestroyFiresOnceFromBeforeDestruction) {
  // The counter lives outside the inner block, so a call made while the form is destroyed would be
  // counted too. Two explicit calls and the destruction together must give 1.
  int destroyed = 0;
  {
    Form form("F");
    form.OnDestroy = [&](Component&) { ++destroyed; };
    form.BeforeDestruction();
    form.BeforeDestruction();
  }
  EXPECT_EQ(destroyed, 1);
}

// --- texts -----------------------------------------------------------------------------------

TEST(Texts, AcceleratorOfCaptions) {
  // Letters come back in lower case, and 0 means no accelerator. A doubled ampersand is a literal
  // one: in "x&&&y" the first two form a pair and the third marks y. An ampersand at the very end
  // marks nothing.
  const std::pair<const char*, char> cases[] = {{"&Layer Mapping", 'l'},
                                                {"Save &As Defaults", 'a'},
                                                {"View E&vents", 'v'},
                                                {"a&&b", 0},
                                                {"x&&&y", 'y'},
                                                {"trailing&", 0},
                                                {"", 0},
                                                {"Status: ", 0}};
  for (const auto& [caption, letter] : cases) EXPECT_EQ(AcceleratorOf(caption), letter) << caption;
}

TEST(Texts, KeyToChar) {
  // A letter key gives a small letter unless Shift is held. With Alt, or for keys that have no
  // character such as the arrows and F4, the result is 0.
  EXPECT_EQ(KeyToChar(vk::Space, {}), ' ');
  EXPECT_EQ(KeyToChar(vk::Enter, {}), '\r');
  EXPECT_EQ(KeyToChar(vk::Escape, {}), 27);
  EXPECT_EQ(KeyToChar(vk::Tab, {}), '\t');
  EXPECT_EQ(KeyToChar('A', {}), 'a');
  EXPECT_EQ(KeyToChar('A', {.Shift = true}), 'A');
  EXPECT_EQ(KeyToChar('7', {}), '7');
  EXPECT_EQ(KeyToChar('A', {.Alt = true}), 0);
  EXPECT_EQ(KeyToChar(vk::Down, {}), 0);
  EXPECT_EQ(KeyToChar(vk::F4, {}), 0);
}

}  // namespace
