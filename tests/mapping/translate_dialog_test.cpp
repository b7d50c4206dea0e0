// The translate dialog as a person uses it: the form, the mapping grid with
// its in-place list, the keys, the OK check, reset and save.
#include <gtest/gtest.h>

#include <filesystem>

#include "mapping/user_translate.h"
#include "mapping_fixture.h"
#include "pcbmodel/layers.h"

using namespace platform;
using mapping_test::ConfigFolder;
using mapping_test::DesignBuilder;
using mapping_test::DialogCaption;

namespace {

// Conn (unused), TOP, gnd (plane), FOO (documentation, not in the defaults),
// SPARE (unused, not in the defaults).
std::unique_ptr<TOrcadPCB> SmallDesign() {
  DesignBuilder b;
  // Positions follow the order of the calls, so Conn is 0, TOP 1, gnd 2, FOO 3 and SPARE 4. The
  // tests below use these as grid rows and as LayerMap indexes. The number after a name is the
  // layer type, 0 for an unused layer.
  b.Layer("Conn", 0).Layer("TOP", 1).Layer("gnd", 2).Layer("FOO", 4).Layer("SPARE", 0);
  return b.Build();
}

// The settings folder is declared first, so it is in place before any dialog looks for its file,
// and a test's local dialogs are gone before the members they use. Each test gets a fresh fixture,
// so no saved mapping carries over.
class TranslateDialogTest : public ::testing::Test {
 protected:
  ConfigFolder config;
  mapping_test::Presenter presenter;
  std::unique_ptr<TOrcadPCB> design = SmallDesign();

  // The dialog works on the design it is handed without owning it. A test that wants another
  // design must therefore assign it before calling this, as replacing it later would destroy the
  // one in use.
  std::unique_ptr<TTranslateDialog> MakeDialog() { return std::make_unique<TTranslateDialog>(nullptr, design.get()); }
  // Queues actions for the next ShowModal of the translate dialog. When they run out with the
  // dialog still open, the presenter closes it and ShowModal returns mrCancel, so a script without
  // a closing click still ends.
  BatchPresenter::Script Script() { return presenter.For(DialogCaption); }
};

}  // namespace

TEST_F(TranslateDialogTest, TheFormHoldsEveryControlOfItsDefinition) {
  auto dialog = MakeDialog();
  EXPECT_EQ(dialog->Caption, "OrCAD Layout Importer");
  EXPECT_EQ(dialog->ClientWidth, 591);
  EXPECT_EQ(dialog->ClientHeight, 447);
  EXPECT_EQ(dialog->Position, FormPosition::ScreenCenter);
  EXPECT_EQ(dialog->BorderStyle, FormBorderStyle::Dialog);
  EXPECT_FALSE(dialog->BorderIcons.Minimize);
  EXPECT_TRUE(dialog->BorderIcons.Maximize);

  struct Row {
    const char* name;
    const char* kind;
    const char* parent;  // "" for the form
    int left, top, width, height;
    const char* caption;
    int tabOrder;  // -1: not in the tab order
  };
  // Tab orders count within one parent, which is why both ComboBoxTarselLayers and
  // ButtonResetDefaults have 0. The LabelStatus caption is no fixed text: it is worked out from
  // SmallDesign, where FOO is in use and has no pair in the built-in table.
  const std::vector<Row> rows = {
      {"PageControl1", "PageControl", "", 8, 8, 572, 397, "", 0},
      {"LabelOrCADFileName", "Label", "TabSheet1", 13, 5, 119, 13, "OrCAD Layout file name :", -1},
      {"Label1FileName", "Label", "TabSheet1", 137, 5, 27, 13, "*.Max", -1},
      {"RichEdit1", "RichEdit", "TabSheet1", 13, 21, 545, 49, "", 11},
      {"Label1", "Label", "TabSheet1", 13, 73, 70, 13, "&Layer Mapping", -1},
      {"Bevel1", "Bevel", "TabSheet1", 9, 88, 280, 5, "", -1},
      {"StringGridAssociations", "StringGrid", "TabSheet1", 12, 98, 270, 215, "", 1},
      {"ComboBoxTarselLayers", "ComboBox", "TabSheet1", 125, 187, 129, 21, "", 0},
      {"Panel1", "Panel", "TabSheet1", 12, 316, 270, 43, "", 9},
      {"Label4", "Label", "Panel1", 7, 3, 36, 13, "Status: ", -1},
      {"LabelStatus", "Label", "Panel1", 53, 3, 152, 13, "1 layers require mapping: FOO (Documentation)", -1},
      {"ButtonResetDefaults", "Button", "Panel1", 1, 20, 134, 22, "&Reset To Defaults", 0},
      {"ButtonSaveDefaults", "Button", "Panel1", 135, 20, 134, 22, "Save &As Defaults", 1},
      {"Label3", "Label", "TabSheet1", 305, 73, 73, 13, "Report Settings", -1},
      {"Bevel3", "Bevel", "TabSheet1", 305, 88, 243, 5, "", -1},
      {"CheckBoxViewErrors", "CheckBox", "TabSheet1", 308, 98, 97, 16, "View &Errors", 2},
      {"CheckBoxViewWarnings", "CheckBox", "TabSheet1", 308, 122, 97, 17, "View &Warnings", 3},
      {"CheckBoxViewEvents", "CheckBox", "TabSheet1", 308, 146, 97, 16, "View E&vents", 4},
      {"Label5", "Label", "TabSheet1", 415, 98, 56, 13, "&Detail Level", -1},
      {"ComboBoxDetailLevel", "ComboBox", "TabSheet1", 416, 118, 89, 21, "", 5},
      {"LabelOptions", "Label", "TabSheet1", 305, 181, 36, 13, "Options", -1},
      {"BevelOptions", "Bevel", "TabSheet1", 305, 196, 243, 9, "", -1},
      {"CheckBoxColorRules", "CheckBox", "TabSheet1", 308, 206, 169, 17, "Use OrCAD Color &Settings ", 6},
      {"LabelDesignRules", "Label", "TabSheet1", 305, 242, 63, 13, "Design Rules", -1},
      {"BevelDesignRules", "Bevel", "TabSheet1", 305, 257, 243, 9, "", -1},
      {"CheckBoxImportSolderMaskRule", "CheckBox", "TabSheet1", 308, 267, 192, 17, "Import Solder &Mask Rules", 7},
      {"CheckBoxImportSolderPasteRules", "CheckBox", "TabSheet1", 308, 291, 201, 17, "Import Solder &Paste Rules", 8},
      {"CheckBoxAllowViaUnderPad", "CheckBox", "TabSheet1", 308, 315, 236, 17, "Create 0 Allow Via &Under Pad Rules",
       10},
      {"ButtonOK", "Button", "", 425, 414, 75, 24, "OK", 1},
      {"ButtonCancel", "Button", "", 505, 414, 75, 24, "Cancel", 2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Control* c = dialog->FindControl(r.name);
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->KindName(), r.kind);
    // A control placed on the form itself compares as the empty string, the same as its row in the
    // table.
    EXPECT_EQ(c->Parent() ? c->Parent()->Name() : std::string(), r.parent);
    EXPECT_EQ(c->Left, r.left);
    EXPECT_EQ(c->Top, r.top);
    EXPECT_EQ(c->Width, r.width);
    EXPECT_EQ(c->Height, r.height);
    EXPECT_EQ(c->Caption, r.caption);
    // Labels and bevels are marked -1 because they take no part in tabbing, so whatever number
    // they hold is not checked.
    if (r.tabOrder >= 0) {
      EXPECT_EQ(c->TabOrder, r.tabOrder);
    }
  }
  ASSERT_EQ(dialog->PageControl1->Sheets().size(), 1u);
  EXPECT_EQ(dialog->TabSheet1->Caption, "Options");

  // Initial states.
  EXPECT_TRUE(dialog->CheckBoxViewErrors->Checked);
  EXPECT_TRUE(dialog->CheckBoxViewWarnings->Checked);
  EXPECT_FALSE(dialog->CheckBoxViewEvents->Checked);
  EXPECT_FALSE(dialog->CheckBoxColorRules->Checked);
  EXPECT_TRUE(dialog->CheckBoxImportSolderMaskRule->Checked);
  EXPECT_TRUE(dialog->CheckBoxImportSolderPasteRules->Checked);
  EXPECT_TRUE(dialog->CheckBoxAllowViaUnderPad->Checked);
  EXPECT_FALSE(dialog->ComboBoxTarselLayers->Visible);
  EXPECT_EQ(dialog->ComboBoxDetailLevel->Items, (std::vector<std::string>{"Brief", "Normal", "Full", "Detailed"}));
  EXPECT_FALSE(dialog->RichEdit1->Enabled);
  EXPECT_TRUE(dialog->RichEdit1->ReadOnly);
  EXPECT_FALSE(dialog->RichEdit1->Border);
  ASSERT_EQ(dialog->RichEdit1->Lines.size(), 3u);
  EXPECT_EQ(dialog->RichEdit1->Lines[0],
            "Use the Layer Mapping options to associate OrCAD layers to Tarsel layers. All used "
            "OrCAD layers must be mapped ");
  EXPECT_EQ(dialog->RichEdit1->Lines[2], "creation of design rules and the transfer of OrCAD workspace colors.");
  EXPECT_EQ(dialog->Label1->FocusControl, dialog->StringGridAssociations);
  EXPECT_EQ(dialog->Label5->FocusControl, dialog->ComboBoxDetailLevel);
  EXPECT_TRUE(dialog->ButtonCancel->Cancel);
  // Enter is thus not turned into a click on ButtonOK, and the OK check does not run for it. The
  // tests of Enter on the grid and on the check boxes depend on this.
  EXPECT_EQ(dialog->DefaultButton(), nullptr);  // the dialog has no default button

  StringGrid& grid = *dialog->StringGridAssociations;
  EXPECT_EQ(grid.ColCount(), 3);
  EXPECT_EQ(grid.FixedCols(), 0);
  EXPECT_EQ(grid.FixedRows(), 0);
  EXPECT_EQ(grid.DefaultRowHeight, 18);
  EXPECT_TRUE(grid.Options.Tabs);
  EXPECT_EQ(grid.ScrollBars, ScrollStyle::Vertical);
}

TEST_F(TranslateDialogTest, TheGridProposesTheStoredMapping) {
  auto dialog = MakeDialog();
  StringGrid& grid = *dialog->StringGridAssociations;
  ASSERT_EQ(grid.RowCount(), 5);
  // The settings folder is new, so these proposals come from the built-in table. The look-up
  // ignores case, which is how gnd finds the pair of GND, while the grid keeps the design's own
  // spelling.
  const std::vector<std::array<std::string, 3>> expected = {
      {"Conn", "=>", "Connect Layer"}, {"TOP", "=>", "Top Layer"},      {"gnd", "=>", "Internal Plane 1"},
      {"FOO", "=>", "Not Imported"},   {"SPARE", "=>", "Not Imported"},
  };
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(grid.Cell(c, r), expected[r][c]) << c << "," << r;
  EXPECT_EQ(grid.ColWidth(0), 103);
  EXPECT_EQ(grid.ColWidth(1), 20);
  EXPECT_EQ(grid.ColWidth(2), 125);
  EXPECT_EQ(dialog->LayerMap[0], ConnectLayer);
  EXPECT_EQ(dialog->LayerMap[1], TopLayer);
  EXPECT_EQ(dialog->LayerMap[2], InternalPlane1);
  EXPECT_EQ(dialog->LayerMap[3], 0);
  // The design has five layers, so position 5 has none behind it and its entry stays 0, the same
  // value as Not Imported.
  EXPECT_EQ(dialog->LayerMap[5], 0);
  // FOO is used and unmapped; SPARE is unused and does not count.
  EXPECT_EQ(dialog->LabelStatus->Caption, "1 layers require mapping: FOO (Documentation)");

  const auto& items = dialog->ComboBoxTarselLayers->Items;
  ASSERT_EQ(items.size(), 83u);
  EXPECT_EQ(items[0], "Not Imported");
  // The index of an item is its layer code, with 0 for Not Imported. An ItemIndex can therefore be
  // compared with a layer code directly, as the tests below do.
  for (int code = 1; code < 83; ++code) EXPECT_EQ(items[static_cast<size_t>(code)], LayerToDisplayName(code));
}

TEST_F(TranslateDialogTest, ChoosingInTheInPlaceListMapsTheRow) {
  auto dialog = MakeDialog();
  Script()
      .ClickCell("StringGridAssociations", 2, 3)
      .Choose("ComboBoxTarselLayers", "Mechanical Layer 4")
      .Click("ButtonOK");
  // FOO was the one used layer without a mapping, so the choice made for row 3 is what lets the OK
  // check pass. Without it this run would show an error box and end with mrCancel.
  EXPECT_EQ(dialog->ShowModal(), mrOk);
  EXPECT_TRUE(presenter.Messages().empty());
  EXPECT_EQ(dialog->StringGridAssociations->Cell(2, 3), "Mechanical Layer 4");
  EXPECT_EQ(dialog->LayerMap[3], 60);
  EXPECT_EQ(dialog->LabelStatus->Caption, "All used layers mapped.");
}

TEST_F(TranslateDialogTest, TheInPlaceListCoversTheCurrentCellOfColumn2) {
  DesignBuilder b;
  for (int i = 0; i < 20; ++i) b.Layer(i == 15 ? "BOTTOM" : "L" + std::to_string(i));
  design = b.Build();
  auto dialog = MakeDialog();
  StringGrid& grid = *dialog->StringGridAssociations;
  ComboBox& box = *dialog->ComboBoxTarselLayers;

  ASSERT_TRUE(grid.ClickCell(2, 2));
  EXPECT_TRUE(box.Visible);
  // The list sits over column 2: the widths 103 and 20 of the columns before it, the grid's own
  // Left of 12, and one pixel for each of those two columns, 137 in all.
  EXPECT_EQ(box.Left, 103 + 12 + 20 + 2);
  // Row 2 has two rows of 18 above it, plus the grid's Top of 98 and one pixel for each row above,
  // which gives 136.
  EXPECT_EQ(box.Top, 2 * 18 + 98 + 2);
  EXPECT_EQ(box.ItemIndex(), 0);  // "Not Imported"

  // Row 15 is beyond the 11 rows on view: the grid scrolls to top row 5.
  ASSERT_TRUE(grid.ClickCell(2, 15));
  // With 11 rows on view, rows 5 to 15 are now shown. The list is placed by the row's distance
  // from the top row, 15 - 5 = 10, not by the row number itself.
  ASSERT_EQ(grid.TopRow(), 5);
  EXPECT_TRUE(box.Visible);
  EXPECT_EQ(box.Top, 10 * 18 + 98 + 10);
  EXPECT_EQ(box.ItemIndex(), BottomLayer);

  // Paging up scrolls (which hides the list) and the new cell shows it again.
  dialog->PressKey(&grid, vk::PageUp);
  // A page is the 11 rows on view, so row 15 goes to row 4, which also becomes the top row. With
  // no row above it, the list stands at the grid's own Top of 98.
  EXPECT_EQ(grid.Row(), 4);
  EXPECT_EQ(grid.TopRow(), 4);
  EXPECT_TRUE(box.Visible);
  EXPECT_EQ(box.Top, 98);

  // Columns 0 and 1 hide it.
  ASSERT_TRUE(grid.ClickCell(1, 4));
  EXPECT_FALSE(box.Visible);
  ASSERT_TRUE(grid.ClickCell(2, 4));
  ASSERT_TRUE(box.Visible);
  ASSERT_TRUE(grid.ClickCell(0, 6));
  EXPECT_FALSE(box.Visible);

  // Scrolling alone (the scroll bar) hides it too.
  ASSERT_TRUE(grid.ClickCell(2, 4));
  ASSERT_TRUE(box.Visible);
  // This moves the rows but not the current cell. A list left visible would stand over another row
  // than the one it changes.
  grid.SetTopRow(0);
  EXPECT_FALSE(box.Visible);
}

TEST_F(TranslateDialogTest, KeysOnTheGridOpenTheInPlaceListOnlyWhileItIsShown) {
  auto dialog = MakeDialog();
  StringGrid& grid = *dialog->StringGridAssociations;
  ComboBox& box = *dialog->ComboBoxTarselLayers;

  // Column 0 is current, so the list is hidden. F4 and Space must then leave the focus on the
  // grid, as there is nothing to open.
  ASSERT_TRUE(grid.ClickCell(0, 1));
  dialog->PressKey(&grid, vk::F4);
  EXPECT_EQ(dialog->ActiveControl(), &grid);
  dialog->PressKey(&grid, vk::Space);
  EXPECT_EQ(dialog->ActiveControl(), &grid);

  ASSERT_TRUE(grid.ClickCell(2, 1));
  dialog->PressKey(&grid, vk::F4);
  EXPECT_EQ(dialog->ActiveControl(), &box);
  EXPECT_TRUE(box.DroppedDown);

  // Enter on the list ends the choice: back to the grid, the dialog stays open.
  dialog->PressKey(&box, vk::Enter);
  EXPECT_EQ(dialog->ActiveControl(), &grid);
  EXPECT_FALSE(box.DroppedDown);
  // The same key on the grid itself would close the dialog with mrOk, so the list has to use it
  // up.
  EXPECT_EQ(dialog->ModalResult, mrNone);

  // Alt makes the difference here: the key opens the list for the current cell instead of moving
  // to the next row.
  dialog->PressKey(&grid, vk::Down, ShiftState{.Alt = true});
  EXPECT_EQ(dialog->ActiveControl(), &box);
  EXPECT_TRUE(box.DroppedDown);
  dialog->PressKey(&box, vk::Escape);
  EXPECT_EQ(dialog->ActiveControl(), &grid);
  // ButtonCancel answers Escape for the form, so this holds just because the list takes the key
  // first. Otherwise leaving the list would cancel the whole dialog.
  EXPECT_EQ(dialog->ModalResult, mrNone);

  dialog->PressKey(&grid, vk::Space);
  EXPECT_EQ(dialog->ActiveControl(), &box);
  // Tab reaches the list as a character, unlike the keys sent through PressKey above, and it ends
  // the choice in the same way.
  dialog->PressChar(&box, '\t');
  EXPECT_EQ(dialog->ActiveControl(), &grid);
  EXPECT_EQ(dialog->ModalResult, mrNone);
}

TEST_F(TranslateDialogTest, EnterAndEscapeOnTheGridCloseWithoutTheOKCheck) {
  struct Case {
    uint16_t key;
    int result;
  };
  for (Case c : {Case{vk::Enter, mrOk}, Case{vk::Escape, mrCancel}}) {
    SCOPED_TRACE(c.key);
    auto dialog = MakeDialog();
    Script().Press("StringGridAssociations", c.key);
    EXPECT_EQ(dialog->ShowModal(), c.result);
    EXPECT_TRUE(presenter.Messages().empty());  // FOO is unmapped: no check was made
  }
}

TEST_F(TranslateDialogTest, EnterAndEscapeOnEveryCheckBoxClose) {
  const char* boxes[] = {"CheckBoxViewErrors",      "CheckBoxViewWarnings",         "CheckBoxViewEvents",
                         "CheckBoxColorRules",      "CheckBoxImportSolderMaskRule", "CheckBoxImportSolderPasteRules",
                         "CheckBoxAllowViaUnderPad"};
  // Give the via box pads to count so that it is enabled.
  DesignBuilder b;
  b.Layer("TOP").ThruCode({}).Footprint({.pads = {{.flags = 1}}}).Component(1);
  design = b.Build();
  for (const char* box : boxes) {
    // Seven boxes with two keys make 14 runs, each on a new dialog, so neither a result nor a
    // changed box can leak into the next run.
    for (auto [key, result] : {std::pair{vk::Enter, mrOk}, std::pair{vk::Escape, mrCancel}}) {
      SCOPED_TRACE(std::string(box) + " " + std::to_string(key));
      auto dialog = MakeDialog();
      auto* check = dialog->Find<CheckBox>(box);
      ASSERT_NE(check, nullptr);
      ASSERT_TRUE(check->Enabled);
      // The boxes do not all start alike, CheckBoxViewEvents being unchecked, so the state is
      // noted first. The key must close the dialog without toggling the box that has the focus.
      const bool checked = check->Checked;
      Script().Press(box, key);
      EXPECT_EQ(dialog->ShowModal(), result);
      EXPECT_EQ(check->Checked, checked);
    }
  }
}

TEST_F(TranslateDialogTest, OKStopsAtTheFirstUsedUnmappedLayer) {
  DesignBuilder b;
  b.Layer("Conn", 0)
      .Layer("TOP")
      .Layer("NOTES", 4)
      .Layer("FAB&DWG", 4)
      .Layer("INNER1")
      .Layer("INNER2")
      .Layer("SOMETHING", 99);
  design = b.Build();
  auto dialog = MakeDialog();
  // Only NOTES, FAB&DWG and SOMETHING are unmapped.
  Script().ClickCell("StringGridAssociations", 2, 1).Choose("ComboBoxDetailLevel", "Full").Click("ButtonOK");
  const int result = dialog->ShowModal();
  EXPECT_EQ(result, mrCancel);  // kept open; closed when the script ran out
  ASSERT_EQ(presenter.Messages().size(), 1u);
  EXPECT_EQ(presenter.Messages()[0].Caption, "Selvane Error");
  EXPECT_EQ(presenter.Messages()[0].Text,
            "All used OrCAD layers must be mapped to a Tarsel layer.\rNOTES is not mapped and is "
            "OrCAD layer type: Documentation");
  // The script had left row 1 current, so it is the refused OK that moved the grid to NOTES at
  // position 2.
  EXPECT_EQ(dialog->StringGridAssociations->Row(), 2);
  // The row made current gets the in-place list, as any current cell of column 2.
  EXPECT_TRUE(dialog->ComboBoxTarselLayers->Visible);
  EXPECT_EQ(dialog->ComboBoxTarselLayers->Top, 2 * 18 + 98 + 2);
  // Active again after the box: "Normal" and OK.
  EXPECT_EQ(dialog->DetailLevelText(), "Normal");
  EXPECT_EQ(dialog->ActiveControl(), dialog->ButtonOK);

  // Mapping NOTES moves the check on to the next layer, whose "&" is shown doubled.
  Script()
      .Choose("ComboBoxTarselLayers", "Mechanical Layer 3")
      .Click("ButtonOK")
      .ClickCell("StringGridAssociations", 2, 3)
      .Choose("ComboBoxTarselLayers", "Mechanical Layer 4")
      .Click("ButtonOK");
  // The refused OK left NOTES current with its list shown, so the first choice of this script
  // needs no click on a cell. Map and current row live on in the dialog between two runs.
  EXPECT_EQ(dialog->ShowModal(), mrCancel);
  ASSERT_EQ(presenter.Messages().size(), 3u);
  EXPECT_EQ(presenter.Messages()[1].Text,
            "All used OrCAD layers must be mapped to a Tarsel layer.\rFAB&&DWG is not mapped and is "
            "OrCAD layer type: Documentation");
  // Type 99 has no name of its own and is reported as Unknown. It still counts as a used layer,
  // since 0 alone means unused.
  EXPECT_EQ(presenter.Messages()[2].Text,
            "All used OrCAD layers must be mapped to a Tarsel layer.\rSOMETHING is not mapped and is "
            "OrCAD layer type: Unknown");
  EXPECT_EQ(dialog->StringGridAssociations->Row(), 6);
}

TEST_F(TranslateDialogTest, TheOKErrorIsCutTo255Characters) {
  DesignBuilder b;
  b.Layer(std::string(250, 'N'), 1);
  design = b.Build();
  auto dialog = MakeDialog();
  Script().Click("ButtonOK");
  dialog->ShowModal();
  ASSERT_EQ(presenter.Messages().size(), 1u);
  EXPECT_EQ(presenter.Messages()[0].Text.size(), 255u);
  // The fixed sentence and its carriage return take 56 characters, so 199 of the 250 N remain and
  // the layer type at the end is lost. The cut falls on the tail, and the sentence stays whole.
  EXPECT_EQ(presenter.Messages()[0].Text.rfind("All used OrCAD layers must be mapped to a Tarsel layer.\rNNN", 0), 0u);
}

TEST_F(TranslateDialogTest, UnusedLayersNeverStopOK) {
  DesignBuilder b;
  b.Layer("TOP").Layer("UNKNOWN1", 0).Layer("UNKNOWN2", 0);
  design = b.Build();
  auto dialog = MakeDialog();
  // Neither UNKNOWN1 nor UNKNOWN2 has a pair in the table and both entries are 0, yet their type 0
  // keeps them out of the status line as well as the OK check.
  EXPECT_EQ(dialog->LabelStatus->Caption, "All used layers mapped.");
  Script().Click("ButtonOK");
  EXPECT_EQ(dialog->ShowModal(), mrOk);
  EXPECT_TRUE(presenter.Messages().empty());
}

TEST_F(TranslateDialogTest, ActivationSelectsNormalAndFocusesOK) {
  auto dialog = MakeDialog();
  EXPECT_EQ(dialog->ComboBoxDetailLevel->ItemIndex(), -1);  // until shown
  Script().Click("Label1");
  // No action closes the dialog, so the run ends with the script and its result is of no interest
  // here.
  dialog->ShowModal();
  EXPECT_EQ(dialog->DetailLevelText(), "Normal");
  // The label hands the focus to the grid.
  EXPECT_EQ(dialog->ActiveControl(), dialog->StringGridAssociations);

  Script().Choose("ComboBoxDetailLevel", "Detailed").Click("ButtonCancel");
  EXPECT_EQ(dialog->ShowModal(), mrCancel);
  // The choice came after activation had set Normal, and Cancel does not take it back.
  EXPECT_EQ(dialog->DetailLevelText(), "Detailed");
}

TEST_F(TranslateDialogTest, TheDetailBoxIsEnabledWhileAReportBoxIsChecked) {
  auto dialog = MakeDialog();
  Script().SetChecked("CheckBoxViewErrors", false);
  dialog->ShowModal();
  // The dialog is reused, so the boxes keep their state from run to run. Errors is now off, but
  // Warnings is still on from the start, and one report box is enough.
  EXPECT_TRUE(dialog->ComboBoxDetailLevel->Enabled);
  Script().SetChecked("CheckBoxViewWarnings", false);
  dialog->ShowModal();
  // Errors and Warnings are both off by now and Events was never on, so no report box is left
  // checked.
  EXPECT_FALSE(dialog->ComboBoxDetailLevel->Enabled);
  Script().SetChecked("CheckBoxViewEvents", true);
  dialog->ShowModal();
  EXPECT_TRUE(dialog->ComboBoxDetailLevel->Enabled);
  Script().SetChecked("CheckBoxViewEvents", false).SetChecked("CheckBoxColorRules", true);
  dialog->ShowModal();
  EXPECT_FALSE(dialog->ComboBoxDetailLevel->Enabled);  // the colour box is no report box
}

TEST_F(TranslateDialogTest, CancelHidesTheInPlaceList) {
  auto dialog = MakeDialog();
  Script().ClickCell("StringGridAssociations", 2, 0).Click("ButtonCancel");
  EXPECT_EQ(dialog->ShowModal(), mrCancel);
  // The click on row 0 had shown the list, so it is the cancelling that hides it.
  EXPECT_FALSE(dialog->ComboBoxTarselLayers->Visible);
}

TEST_F(TranslateDialogTest, ResetReturnsToTheSettingsFile) {
  auto dialog = MakeDialog();
  // Changed in the grid, then the file changes underneath (another dialog's save).
  Script()
      .ClickCell("StringGridAssociations", 2, 1)
      .Choose("ComboBoxTarselLayers", "Bottom Layer")
      .ClickCell("StringGridAssociations", 2, 3)
      .Choose("ComboBoxTarselLayers", "Mid Layer 7");
  dialog->ShowModal();
  ASSERT_EQ(dialog->LayerMap[1], BottomLayer);
  // The file is written behind the dialog's back. Its loaded mapping knows no FOO, so the Top
  // Overlay expected below can only come from reading the file again.
  platform::WriteProfileString(config.File(), "Layer", "FOO", "Top Overlay");

  // Row 3 is made current first so that the list is on view during the reset and has to follow the
  // new value of its cell.
  Script().ClickCell("StringGridAssociations", 2, 3).Click("ButtonResetDefaults");
  dialog->ShowModal();
  EXPECT_EQ(dialog->StringGridAssociations->Cell(2, 1), "Top Layer");
  EXPECT_EQ(dialog->LayerMap[1], TopLayer);
  EXPECT_EQ(dialog->StringGridAssociations->Cell(2, 3), "Top Overlay");
  EXPECT_EQ(dialog->LayerMap[3], TopOverlay);
  EXPECT_EQ(dialog->LabelStatus->Caption, "All used layers mapped.");
  // Still 83 items: a reset must not add the layer names to the list a second time.
  EXPECT_EQ(dialog->ComboBoxTarselLayers->Items.size(), 83u);
  // The shown list follows the reloaded cell.
  EXPECT_EQ(dialog->ComboBoxTarselLayers->ItemIndex(), TopOverlay);

  // With the file gone, reset rebuilds it from the built-in table.
  std::filesystem::remove(config.File());
  Script().Click("ButtonResetDefaults");
  dialog->ShowModal();
  EXPECT_EQ(dialog->StringGridAssociations->Cell(2, 3), "Not Imported");
  // The rebuilt file holds the 32 built-in pairs alone. The FOO key written above went with the
  // old file, so its row is Not Imported again.
  EXPECT_EQ(config.Keys().size(), 32u);
}

TEST_F(TranslateDialogTest, SaveStoresTheChoicesForTheNextDialog) {
  {
    // This dialog is gone before the next one is made, so the choices can pass between them
    // through the settings file and in no other way.
    auto dialog = MakeDialog();
    Script()
        .ClickCell("StringGridAssociations", 2, 3)
        .Choose("ComboBoxTarselLayers", "Mid Layer 3")
        .ClickCell("StringGridAssociations", 2, 1)
        .Choose("ComboBoxTarselLayers", "Not Imported")
        .Click("ButtonSaveDefaults")
        .Click("ButtonCancel");
    // Saving writes at once and does not close the dialog. The Cancel that follows undoes nothing
    // in the file.
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    EXPECT_TRUE(presenter.Messages().empty());
  }
  EXPECT_EQ(config.Value("FOO"), "Mid Layer 3");
  EXPECT_EQ(config.Value("TOP"), "Top Layer");  // "Not Imported" is never stored
  // The 32 built-in keys and FOO. TOP was there already and adds none.
  EXPECT_EQ(config.Keys().size(), 33u);

  auto next = MakeDialog();
  EXPECT_EQ(next->StringGridAssociations->Cell(2, 3), "Mid Layer 3");
  EXPECT_EQ(next->LayerMap[3], 4);
  // Choosing Not Imported held for the first dialog alone. Since it is not stored, the old TOP
  // pair is proposed again.
  EXPECT_EQ(next->LayerMap[1], TopLayer);
}

TEST_F(TranslateDialogTest, AFailedSaveShowsTheErrorAndKeepsTheDialogOpen) {
  // "Quenary" is a file: the defaults cannot be written at creation either,
  // and the dialog goes on with the built-in table in memory.
  std::FILE* f = std::fopen(config.Folder().c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  // One box says so, naming the file and the system's reason.
  auto dialog = MakeDialog();
  // The box appears while the dialog is being made, before any ShowModal, because that is when the
  // missing settings file would be written.
  ASSERT_EQ(presenter.Messages().size(), 1u);
  EXPECT_EQ(presenter.Messages()[0].Caption, "Selvane Error");
  EXPECT_EQ(presenter.Messages()[0].Text, "Unable to write to " + config.File() + ": Not a directory");
  EXPECT_EQ(dialog->StringGridAssociations->Cell(2, 1), "Top Layer");
  EXPECT_EQ(dialog->StoredMapping()->Count(), 32);

  Script().Click("ButtonSaveDefaults");
  EXPECT_EQ(dialog->ShowModal(), mrCancel);  // still open when the script ran out
  ASSERT_EQ(presenter.Messages().size(), 2u);
  EXPECT_EQ(presenter.Messages()[1].Caption, "Selvane Error");
  EXPECT_EQ(presenter.Messages()[1].Text, "Unable to write to " + config.File() + ": Not a directory");
  // The presenter logs a dialog that its script left open. The result 2 in the text is the
  // mrCancel returned above.
  EXPECT_NE(std::find(presenter.Log().begin(), presenter.Log().end(),
                      std::string(DialogCaption) + ": still open after its actions; closed with result 2"),
            presenter.Log().end());
}

TEST_F(TranslateDialogTest, SaveSkipsNamesThatCannotBeKeysAndSaysSo) {
  DesignBuilder b;
  b.Layer("Conn", 0).Layer("TOP").Layer("A=B").Layer("[Evil]").Layer("GOOD");
  design = b.Build();
  auto dialog = MakeDialog();
  Script()
      .ClickCell("StringGridAssociations", 2, 2)
      .Choose("ComboBoxTarselLayers", "Mid Layer 2")
      .ClickCell("StringGridAssociations", 2, 3)
      .Choose("ComboBoxTarselLayers", "Mid Layer 2")
      .ClickCell("StringGridAssociations", 2, 4)
      .Choose("ComboBoxTarselLayers", "Mid Layer 5")
      .Click("ButtonSaveDefaults");
  dialog->ShowModal();
  ASSERT_EQ(presenter.Messages().size(), 1u);
  // Both refused names share one box. Stored as they are, "A=B" would read back as a key A, and
  // "[Evil]" would start a section of its own; the two checks further down look for just these
  // traces.
  EXPECT_EQ(presenter.Messages()[0].Text, "These layer names cannot be stored as defaults: \"A=B\", \"[Evil]\"");
  EXPECT_EQ(config.Value("GOOD"), "Mid Layer 5");
  EXPECT_EQ(config.Value("A"), "<missing>");
  EXPECT_EQ(platform::ReadProfileKeys(config.File(), "Evil").size(), 0u);
  // The refused names do not stop the rest from being saved: 32 built-in keys and GOOD.
  EXPECT_EQ(config.Keys().size(), 33u);
}

TEST_F(TranslateDialogTest, RowsBeyondThe31stAreShownButNotMappable) {
  DesignBuilder b;
  // The remainder keeps the numbers within 1 to 14, so i = 13 gives INNER14 and i = 14 gives
  // INNER1 again. These names are all in the built-in table, which leaves no unmapped layer among
  // the first 31 positions.
  for (int i = 0; i < 31; ++i) b.Layer(i == 0 ? "TOP" : "INNER" + std::to_string(i % 14 + 1), 1);
  b.Layer("TOP", 1).Layer("EXTRA", 4);  // positions 31 and 32
  design = b.Build();
  auto dialog = MakeDialog();
  StringGrid& grid = *dialog->StringGridAssociations;
  ASSERT_EQ(grid.RowCount(), 33);
  EXPECT_EQ(grid.Cell(0, 31), "TOP");
  // The name TOP has a built-in pair, but position 31 has no entry in the map to hold it.
  EXPECT_EQ(grid.Cell(2, 31), "Not Imported");
  EXPECT_EQ(grid.Cell(0, 32), "EXTRA");
  // Both extra layers are of a used type and unmapped. They are not counted, as the user has no
  // way to map them, and so OK is not refused below.
  EXPECT_EQ(dialog->LabelStatus->Caption, "All used layers mapped.");

  Script().ClickCell("StringGridAssociations", 2, 32);
  dialog->ShowModal();
  EXPECT_EQ(grid.Row(), 32);
  // The row can be made current, but the list stays hidden because a choice there would have no
  // place to go.
  EXPECT_FALSE(dialog->ComboBoxTarselLayers->Visible);
  dialog->ComboBoxTarselLayersChange(*dialog->ComboBoxTarselLayers);  // even so: nothing written
  EXPECT_EQ(grid.Cell(2, 32), "Not Imported");

  Script().Click("ButtonOK");
  EXPECT_EQ(dialog->ShowModal(), mrOk);
}

TEST_F(TranslateDialogTest, ADesignWithoutLayersShowsOneEmptyRow) {
  DesignBuilder b;
  design = b.Build();
  auto dialog = MakeDialog();
  // The grid still has a row when the design has no layer, so a valid cell does not prove that
  // there is a layer behind it.
  EXPECT_EQ(dialog->StringGridAssociations->Cell(0, 0), "");
  EXPECT_EQ(dialog->LabelStatus->Caption, "All used layers mapped.");
  Script().ClickCell("StringGridAssociations", 2, 0).Click("ButtonOK");
  EXPECT_EQ(dialog->ShowModal(), mrOk);
  // The click made column 2 of the empty row current, which shows the list on a row with a layer.
  // Here there is nothing to map.
  EXPECT_FALSE(dialog->ComboBoxTarselLayers->Visible);
  for (uint8_t entry : dialog->LayerMap) EXPECT_EQ(entry, 0);
}

TEST_F(TranslateDialogTest, TheFileNameLabelDropsTheFolder) {
  auto dialog = MakeDialog();
  dialog->SetFileNameLabel("/home/someone/boards/BLE SPO2.MAX");
  // The name is what follows the last slash, spaces included. A name without a folder is taken
  // whole.
  EXPECT_EQ(dialog->Label1FileName->Caption, "BLE SPO2.MAX");
  dialog->SetFileNameLabel("BOARD.MAX");
  EXPECT_EQ(dialog->Label1FileName->Caption, "BOARD.MAX");
}

TEST_F(TranslateDialogTest, DestroyReleasesTheStoredMapping) {
  auto dialog = MakeDialog();
  ASSERT_NE(dialog->StoredMapping(), nullptr);
  // Called directly here, ahead of the real destruction at the end of the test, which then has to
  // cope with a mapping that is already gone.
  dialog->BeforeDestruction();
  EXPECT_EQ(dialog->StoredMapping(), nullptr);
}

// The built-in table goes by the name alone; a used layer that is neither
// routing nor plane is not put on copper by it but starts on the first free
// layer of its type. Routing, jumper and spare layers keep their copper, a
// stored choice that is not the built-in one is taken as it is.
TEST_F(TranslateDialogTest, ABuiltInNameDoesNotPutADrawingOnCopper) {
  DesignBuilder b;
  b.Layer("Conn", 0)
      .Layer("TOP", 8)
      .Layer("INNER6", 4)
      .Layer("INNER2", 32)
      .Layer("INNER3", 1)
      .Layer("ASYTOP", 4)
      .Layer("inner5", 16)
      .Layer("INNER7", 0);
  design = b.Build();
  auto dialog = MakeDialog();
  EXPECT_EQ(dialog->LayerMap[1], TopLayer);
  // INNER6 comes before ASYTOP in the design and still does not get Mechanical Layer 1. Layers
  // placed by name are settled first, and those placed by type share out what is left.
  EXPECT_EQ(dialog->LayerMap[2], Mechanical1 + 1) << "Mechanical Layer 1 is ASYTOP's";
  EXPECT_EQ(dialog->StringGridAssociations->Cell(2, 2), "Mechanical Layer 2");
  EXPECT_EQ(dialog->LayerMap[3], 3);  // Mid Layer 2
  EXPECT_EQ(dialog->LayerMap[4], 4);
  // Also moved by its type, and the next free one: ASYTOP holds Mechanical Layer 1 and INNER6 took
  // Mechanical Layer 2.
  EXPECT_EQ(dialog->LayerMap[6], Mechanical1 + 2);
  EXPECT_EQ(dialog->LayerMap[7], 8) << "an unused layer keeps its name's layer";
  ASSERT_EQ(dialog->TypeMappedLayers.size(), 2u);
  EXPECT_EQ(dialog->TypeMappedLayers[0].Position, 2);
  // Each record keeps both sides of the move: 7 is Mid Layer 6, which the name INNER6 would have
  // given, and TypeLayer is what the layer got instead.
  EXPECT_EQ(dialog->TypeMappedLayers[0].NameLayer, 7);
  EXPECT_EQ(dialog->TypeMappedLayers[0].TypeLayer, Mechanical1 + 1);
  EXPECT_EQ(dialog->TypeMappedLayers[1].Position, 6);
  EXPECT_EQ(dialog->LabelStatus->Caption, "All used layers mapped.");

  config.WriteSettings("[Layer]\r\nINNER6=Mid Layer 9\r\n");
  dialog = MakeDialog();
  // The code of a mid layer is its number plus one, so Mid Layer 9 is 10. The type is the same as
  // before, but this pair is not the built-in one and is left alone.
  EXPECT_EQ(dialog->LayerMap[2], 10) << "the user's stored choice";
  // The file now holds one key and the built-in pairs are not merged in, so inner5 gets no copper
  // layer by name and there is nothing to move.
  EXPECT_TRUE(dialog->TypeMappedLayers.empty());
}

// The layers a refused "OK" found unmapped are the reason the dialog did not
// close with OK, until they are mapped.
TEST_F(TranslateDialogTest, ARefusedOKNamesTheLayersStillUnmapped) {
  DesignBuilder b;
  b.Layer("TOP").Layer("NOTES", 4).Layer("FAB", 4);
  design = b.Build();
  auto dialog = MakeDialog();
  EXPECT_EQ(dialog->LabelStatus->Caption, "2 layers require mapping: NOTES (Documentation), FAB (Documentation)");
  // Two layers are unmapped already, but the list stays empty until an OK has been refused.
  EXPECT_TRUE(dialog->RefusedLayers().empty());
  Script().Click("ButtonOK");
  EXPECT_EQ(dialog->ShowModal(), mrCancel);
  // The error box stops at the first layer, while this list names each one that stood in the way.
  EXPECT_EQ(dialog->RefusedLayers(), (std::vector<std::string>{"NOTES", "FAB"}));
  Script().ClickCell("StringGridAssociations", 2, 1).Choose("ComboBoxTarselLayers", "Mechanical Layer 3");
  dialog->ShowModal();
  // OK was not clicked again. Mapping NOTES alone took it off the list, so the list follows the
  // map after a refusal.
  EXPECT_EQ(dialog->RefusedLayers(), (std::vector<std::string>{"FAB"}));
  EXPECT_EQ(dialog->LabelStatus->Caption, "1 layers require mapping: FAB (Documentation)");
}
