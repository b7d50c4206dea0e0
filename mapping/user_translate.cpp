// The translate dialog: its form, the layer mapping grid with its in-place
// list, the report and rule options, and the defaults derived from the design
// (the statistics behind them are in default_rules.cpp).
#include "mapping/user_translate.h"

#include <algorithm>

#include "clientapi/client.h"
#include "common/helpers.h"
#include "orcad/orcad_pcb.h"
#include "orcad/orcad_records.h"
#include "pcbmodel/layers.h"
#include "platform/platform.h"

using namespace platform;

namespace {

// Used both for the grid's rows and for placing the in-place list over a row, so the two cannot
// drift apart.
constexpr int GridRowHeight = 18;
constexpr int NameColumn = 0, ArrowColumn = 1, LayerColumn = 2;

// What the grid and the in-place list show for a host layer.
std::string LayerDisplayText(uint8_t layer) {
  // The test is on the text and not on the number: any code that shares the display name of
  // NoLayer is shown as not imported.
  std::string name = LayerToDisplayName(layer);
  return name == LayerToDisplayName(NoLayer) ? std::string(NotImportedText) : name;
}

// A name as a message can show it: control characters as "?".
std::string Printable(const std::string& name) {
  std::string shown;
  // The cast matters where char is signed: bytes from 128 up would be negative there, count as
  // less than a space and turn into "?". The quotes below make an empty name or blanks at its ends
  // visible.
  for (char c : name) shown += static_cast<unsigned char>(c) < ' ' ? '?' : c;
  return "\"" + shown + "\"";
}

}  // namespace

// Applies the same test as ButtonOKClick, so "All used layers mapped." appears exactly when that
// handler would find no row to refuse. Without a design the count stays 0 and the same text is
// given.
std::string MappingStatusText(const TOrcadPCB* design, const TLayerMap& layerMap) {
  int unmapped = 0;
  std::string names;
  if (design) {
    const int count = std::min(static_cast<int>(design->Layers.size()), LayerMapSize);
    for (int i = 0; i < count; ++i) {
      // A layer of type 0 is unused and may stay unmapped.
      if (DesignLayerType(*design, i) == 0 || layerMap[static_cast<size_t>(i)] != 0) continue;
      ++unmapped;
      names += (names.empty() ? "" : ", ") + DesignLayerName(*design, i) + " (" +
               LayerTypeName(DesignLayerType(*design, i)) + ")";
    }
  }
  if (unmapped == 0) return "All used layers mapped.";
  // The names tell which rows still need a layer, also when they are out of view.
  return std::to_string(unmapped) + " layers require mapping: " + names;
}

// --- the form ------------------------------------------------------------------------

TTranslateDialog::TTranslateDialog(void* owner, TOrcadPCB* design)
    : TServerDialog("TranslateDialog"), owner_(owner), design_(design) {
  // The order counts. BuildForm makes the controls the later steps write to, and FillMappingGrid
  // loads mapping_, without which the solder mask and paste counts give up. The handlers go on
  // reading design_ after this, so the design has to outlive their use of it.
  BuildForm();
  FillMappingGrid();
  ReadBoardUnits();
  ComputeDefaultClearance();
  ComputeDefaultWidths();
  CountSolderMaskRules();
  CountPasteRules();
  CountViaUnderPadRules();
}

// The members of this class are destroyed as soon as this body ends, so whatever runs at
// destruction and touches mapping_, as FormDestroy does, has to run before that.
TTranslateDialog::~TTranslateDialog() { BeforeDestruction(); }

// Several captions set here are replaced later: the status by FillMappingGrid, the file name by
// SetFileNameLabel, the rule boxes by the Count methods. The solder mask and paste boxes keep
// theirs when the layers needed for counting are not found.
void TTranslateDialog::BuildForm() {
  Caption = "OrCAD Layout Importer";
  ClientWidth = 591;
  ClientHeight = 447;
  Position = FormPosition::ScreenCenter;
  BorderStyle = FormBorderStyle::Dialog;
  BorderIcons = BorderIconSet{.SystemMenu = true, .Minimize = false, .Maximize = true, .Help = false};
  Colour = clBtnFace;
  Font = platform::Font{"MS Sans Serif", 8};
  OnActivate = [this](Component& s) { FormActivate(s); };
  OnDestroy = [this](Component& s) { FormDestroy(s); };

  PageControl1 = &Add<PageControl>("PageControl1");
  PageControl1->SetBounds(8, 8, 572, 397);
  PageControl1->TabOrder = 0;
  TabSheet1 = &PageControl1->AddSheet("TabSheet1", "Options");
  Control* page = TabSheet1;

  LabelOrCADFileName = &Add<Label>("LabelOrCADFileName", page);
  LabelOrCADFileName->SetBounds(13, 5, 119, 13);
  LabelOrCADFileName->Caption = "OrCAD Layout file name :";

  Label1FileName = &Add<Label>("Label1FileName", page);
  Label1FileName->SetBounds(137, 5, 27, 13);
  Label1FileName->Caption = "*.Max";

  RichEdit1 = &Add<RichEdit>("RichEdit1", page);
  RichEdit1->SetBounds(13, 21, 545, 49);
  RichEdit1->Enabled = false;
  RichEdit1->ReadOnly = true;
  RichEdit1->Border = false;
  RichEdit1->Colour = clBtnFace;
  RichEdit1->TabOrder = 11;
  RichEdit1->Lines = {
      "Use the Layer Mapping options to associate OrCAD layers to Tarsel layers. All used OrCAD "
      "layers must be mapped ",
      "to a Tarsel layer prior to importing. Other options are provided to control the level of "
      "reporting details, the automatic ",
      "creation of design rules and the transfer of OrCAD workspace colors."};

  Label1 = &Add<Label>("Label1", page);
  Label1->SetBounds(13, 73, 70, 13);
  Label1->Caption = "&Layer Mapping";
  Label1->OnClick = [this](Component& s) { Label1Click(s); };

  Bevel1 = &Add<Bevel>("Bevel1", page);
  Bevel1->SetBounds(9, 88, 280, 5);
  Bevel1->Shape = BevelShape::TopLine;

  StringGridAssociations = &Add<StringGrid>("StringGridAssociations", page);
  StringGrid& grid = *StringGridAssociations;
  grid.SetBounds(12, 98, 270, 215);
  grid.SetColCount(3);
  grid.SetFixedCols(0);
  // Without a heading row, grid row i is OrCAD layer position i. The handlers index LayerMap and
  // the design's layers with the row number directly, so a fixed row would shift every choice by
  // one.
  grid.SetFixedRows(0);
  grid.DefaultRowHeight = GridRowHeight;
  // With RowMoving off, a row stays at its layer position. With Editing off, cell text changes
  // through the in-place list and not by typing, so the cells and LayerMap stay in step.
  grid.Options = GridOptions{.FixedVertLine = false,
                             .FixedHorzLine = false,
                             .VertLine = true,
                             .HorzLine = true,
                             .RangeSelect = false,
                             .ColMoving = false,
                             .RowMoving = false,
                             .Tabs = true,
                             .Editing = false};
  grid.ScrollBars = ScrollStyle::Vertical;
  grid.TabOrder = 1;
  Label1->FocusControl = &grid;

  ComboBoxTarselLayers = &Add<ComboBox>("ComboBoxTarselLayers", page);
  // Left and top are replaced each time the list is shown; width and height stay. The list has the
  // same parent as the grid, which is why the grid's own Left and Top can be used to place it.
  ComboBoxTarselLayers->SetBounds(125, 187, 129, 21);
  ComboBoxTarselLayers->Visible = false;
  ComboBoxTarselLayers->TabOrder = 0;

  Panel1 = &Add<Panel>("Panel1", page);
  Panel1->SetBounds(12, 316, 270, 43);
  Panel1->BevelOuter = BevelStyle::Lowered;
  Panel1->TabOrder = 9;

  Label4 = &Add<Label>("Label4", Panel1);
  Label4->SetBounds(7, 3, 36, 13);
  Label4->Caption = "Status: ";

  LabelStatus = &Add<Label>("LabelStatus", Panel1);
  LabelStatus->SetBounds(53, 3, 152, 13);
  LabelStatus->Caption = "Current Status of Layer Mapping";

  ButtonResetDefaults = &Add<Button>("ButtonResetDefaults", Panel1);
  ButtonResetDefaults->SetBounds(1, 20, 134, 22);
  ButtonResetDefaults->Caption = "&Reset To Defaults";
  ButtonResetDefaults->TabOrder = 0;
  ButtonResetDefaults->OnClick = [this](Component& s) { ButtonResetDefaultsClick(s); };

  ButtonSaveDefaults = &Add<Button>("ButtonSaveDefaults", Panel1);
  ButtonSaveDefaults->SetBounds(135, 20, 134, 22);
  ButtonSaveDefaults->Caption = "Save &As Defaults";
  ButtonSaveDefaults->TabOrder = 1;
  ButtonSaveDefaults->OnClick = [this](Component& s) { ButtonSaveDefaultsClick(s); };

  Label3 = &Add<Label>("Label3", page);
  Label3->SetBounds(305, 73, 73, 13);
  Label3->Caption = "Report Settings";

  Bevel3 = &Add<Bevel>("Bevel3", page);
  Bevel3->SetBounds(305, 88, 243, 5);
  Bevel3->Shape = BevelShape::TopLine;

  // Captures the locals by reference, which is fine because it is called within BuildForm alone.
  // The key handler inside it outlives this method and therefore captures just the dialog pointer.
  auto checkBox = [&](const char* name, int left, int top, int width, int height, const char* caption, bool checked,
                      int tabOrder) {
    CheckBox& box = Add<CheckBox>(name, page);
    box.SetBounds(left, top, width, height);
    box.Caption = caption;
    box.Checked = checked;
    box.TabOrder = tabOrder;
    // Every box made here shares this handler, so Enter and Escape act the same whichever box has
    // the focus.
    box.OnKeyDown = [this](Component& s, uint16_t& key, ShiftState shift) { CheckBoxViewErrorsKeyDown(s, key, shift); };
    return &box;
  };
  CheckBoxViewErrors = checkBox("CheckBoxViewErrors", 308, 98, 97, 16, "View &Errors", true, 2);
  CheckBoxViewWarnings = checkBox("CheckBoxViewWarnings", 308, 122, 97, 17, "View &Warnings", true, 3);
  CheckBoxViewEvents = checkBox("CheckBoxViewEvents", 308, 146, 97, 16, "View E&vents", false, 4);
  // These three decide whether the detail level can be chosen; the rule and colour boxes have no
  // say in it, so they get no click handler.
  for (CheckBox* box : {CheckBoxViewErrors, CheckBoxViewWarnings, CheckBoxViewEvents})
    box->OnClick = [this](Component& s) { CheckBoxViewErrorsClick(s); };

  Label5 = &Add<Label>("Label5", page);
  Label5->SetBounds(415, 98, 56, 13);
  Label5->Caption = "&Detail Level";

  ComboBoxDetailLevel = &Add<ComboBox>("ComboBoxDetailLevel", page);
  ComboBoxDetailLevel->SetBounds(416, 118, 89, 21);
  // Two other places depend on this list: FormActivate selects "Normal" by its index 1, and
  // DetailLevelOf compares the texts, so a changed wording would silently become level 2.
  ComboBoxDetailLevel->Items = {"Brief", "Normal", "Full", "Detailed"};
  ComboBoxDetailLevel->TabOrder = 5;
  Label5->FocusControl = ComboBoxDetailLevel;

  LabelOptions = &Add<Label>("LabelOptions", page);
  LabelOptions->SetBounds(305, 181, 36, 13);
  LabelOptions->Caption = "Options";

  BevelOptions = &Add<Bevel>("BevelOptions", page);
  BevelOptions->SetBounds(305, 196, 243, 9);
  BevelOptions->Shape = BevelShape::TopLine;

  CheckBoxColorRules = checkBox("CheckBoxColorRules", 308, 206, 169, 17, "Use OrCAD Color &Settings ", false, 6);

  LabelDesignRules = &Add<Label>("LabelDesignRules", page);
  LabelDesignRules->SetBounds(305, 242, 63, 13);
  LabelDesignRules->Caption = "Design Rules";

  BevelDesignRules = &Add<Bevel>("BevelDesignRules", page);
  BevelDesignRules->SetBounds(305, 257, 243, 9);
  BevelDesignRules->Shape = BevelShape::TopLine;

  CheckBoxImportSolderMaskRule =
      checkBox("CheckBoxImportSolderMaskRule", 308, 267, 192, 17, "Import Solder &Mask Rules", true, 7);
  CheckBoxImportSolderPasteRules =
      checkBox("CheckBoxImportSolderPasteRules", 308, 291, 201, 17, "Import Solder &Paste Rules", true, 8);
  CheckBoxAllowViaUnderPad =
      checkBox("CheckBoxAllowViaUnderPad", 308, 315, 236, 17, "Import Allow Via &Underneath Pad", true, 10);

  ButtonOK = &Add<Button>("ButtonOK");
  ButtonOK->SetBounds(425, 414, 75, 24);
  ButtonOK->Caption = "OK";
  ButtonOK->TabOrder = 1;
  // Unlike Cancel, this button has no ModalResult of its own: the click handler sets it once every
  // used layer is mapped, and otherwise the dialog stays open.
  ButtonOK->OnClick = [this](Component& s) { ButtonOKClick(s); };

  ButtonCancel = &Add<Button>("ButtonCancel");
  ButtonCancel->SetBounds(505, 414, 75, 24);
  ButtonCancel->Caption = "Cancel";
  ButtonCancel->Cancel = true;
  ButtonCancel->ModalResult = mrCancel;
  ButtonCancel->TabOrder = 2;
  ButtonCancel->OnClick = [this](Component& s) { ButtonCancelClick(s); };

  // The grid's events are wired last: building it moves its current cell.
  grid.OnClick = [this](Component& s) { StringGridAssociationsClick(s); };
  grid.OnColumnMoved = [this](Component& s, int from, int to) { StringGridAssociationsColumnMoved(s, from, to); };
  grid.OnRowMoved = grid.OnColumnMoved;
  grid.OnKeyDown = [this](Component& s, uint16_t& key, ShiftState shift) {
    StringGridAssociationsKeyDown(s, key, shift);
  };
  grid.OnKeyPress = [this](Component& s, char& key) { StringGridAssociationsKeyPress(s, key); };
  grid.OnTopLeftChanged = [this](Component& s) { StringGridAssociationsTopLeftChanged(s); };

  ComboBoxTarselLayers->OnChange = [this](Component& s) { ComboBoxTarselLayersChange(s); };
  ComboBoxTarselLayers->OnKeyDown = [this](Component& s, uint16_t& key, ShiftState shift) {
    ComboBoxTarselLayersKeyDown(s, key, shift);
  };
  ComboBoxTarselLayers->OnKeyPress = [this](Component& s, char& key) { ComboBoxTarselLayersKeyPress(s, key); };
}

// Gives 0 without a design, so loops bounded by it do not run and never touch the null pointer.
int TTranslateDialog::DesignLayerCount() const { return design_ ? static_cast<int>(design_->Layers.size()) : 0; }

// Guards the uses of a grid row as an index into LayerMap. Rows from 31 on are visible but fail
// here, and so does a negative row.
bool TTranslateDialog::MappableRow(int row) const { return row >= 0 && row < LayerMapSize && row < DesignLayerCount(); }

void TTranslateDialog::SetFileNameLabel(const std::string& path) {
  const size_t slash = path.find_last_of(PathSeparator);
  // A path without a separator is shown whole; one that ends in a separator gives an empty
  // caption.
  Label1FileName->Caption = slash == std::string::npos ? path : path.substr(slash + 1);
}

// --- creation ----------------------------------------------------------------------

void TTranslateDialog::FillMappingGrid() {
  std::string writeError, unusable;
  // Replaces the mapping of an earlier call and frees it, so no pair pointer from the old one may
  // be kept across this.
  mapping_ = LoadLayerMapping(&writeError, &unusable);
  // The built-in table serves this import all the same.
  if (!writeError.empty()) ShowError("Unable to write to " + SettingsFilePath() + ": " + writeError);
  if (!unusable.empty())
    ShowError(SettingsFilePath() + " holds no usable layer mapping (" + unusable + "); the built-in mapping is used");

  StringGrid& grid = *StringGridAssociations;
  const int count = DesignLayerCount();
  grid.SetRowCount(count);
  grid.SetColWidth(NameColumn, 103);
  grid.SetColWidth(ArrowColumn, 20);
  grid.SetColWidth(LayerColumn, 125);

  // Emptied before the rows are read, because LayerForType takes every entry as occupied, and one
  // left from before the reset would block a free layer.
  LayerMap.fill(0);
  TypeMappedLayers.clear();
  for (int i = 0; i < count; ++i) {
    const std::string name = DesignLayerName(*design_, i);
    // Positions from 31 on have no layer map entry: shown, never imported.
    const uint8_t layer = i < LayerMapSize ? mapping_->LayerOf(name) : 0;
    // A built-in choice made by the name alone does not put a used layer
    // that is neither routing nor plane (a drawing named "INNER6") on
    // copper; a choice the user stored is taken as it is.
    const int16_t type = DesignLayerType(*design_, i);
    // For example, a used drawing layer named "INNER6" gets 7 from the built-in pairs; 7 is copper
    // and the pair is built in, so the row is put off to the second pass. Had the user stored
    // another copper layer for that name, it would be kept.
    if (type != 0 && !IsRoutingOrPlaneType(type) && IsCopperLayer(layer) && IsBuiltInChoice(name, layer)) {
      // The position is below LayerMapSize here: later rows have layer 0, which is not copper. The
      // second pass can therefore index LayerMap without a check of its own.
      TypeMappedLayers.push_back({i, layer, 0});
      continue;
    }
    if (i < LayerMapSize) LayerMap[static_cast<size_t>(i)] = layer;
    grid.SetCell(NameColumn, i, name);
    grid.SetCell(ArrowColumn, i, "=>");
    grid.SetCell(LayerColumn, i, LayerDisplayText(layer));
  }
  // Their type's layers are given once every other row holds its own.
  for (TTypeMappedLayer& moved : TypeMappedLayers) {
    const int i = moved.Position;
    // Each answer is entered in LayerMap before the next is asked for, so two such layers get two
    // different mechanical layers. When none is free the answer is 0, and the row then shows as
    // not imported and counts as unmapped.
    moved.TypeLayer = LayerForType(DesignLayerType(*design_, i), LayerMap);
    LayerMap[static_cast<size_t>(i)] = moved.TypeLayer;
    grid.SetCell(NameColumn, i, DesignLayerName(*design_, i));
    grid.SetCell(ArrowColumn, i, "=>");
    grid.SetCell(LayerColumn, i, LayerDisplayText(moved.TypeLayer));
  }
  if (count == 0)
    for (int c = 0; c < grid.ColCount(); ++c) grid.SetCell(c, 0, "");

  ComboBox& box = *ComboBoxTarselLayers;
  // The items are in order of host layer code, so an item's index is its code and
  // DisplayNameToLayer can be used to select one. They are filled once, since a reset comes
  // through here again and would append a second set.
  if (box.Items.empty())
    for (int code = 0; code < ::LayerCount; ++code) box.Items.push_back(LayerDisplayText(static_cast<uint8_t>(code)));
  // A shown in-place list follows the row it covers.
  if (box.Visible) {
    const std::string& text = grid.Cell(LayerColumn, grid.Row());
    box.SetItemIndex(text == NotImportedText ? 0 : DisplayNameToLayer(text));
  }

  // Has to follow both passes, as the text is worked out from the finished LayerMap.
  LabelStatus->Caption = MappingStatusText();
}

void TTranslateDialog::ReadBoardUnits() {
  const TOrcadRecord* db = design_ ? design_->GetDb() : nullptr;
  // Without a DB record the unit code counts as 0, which gives imperial.
  BoardUnits = BoardUnitsFromUnitCode(db ? TOrcadDbRec(db->Body()).UnitCode() : 0);
}

int32_t TTranslateDialog::DefaultValue(double fileUnits) const { return DefaultRuleValue(design_, fileUnits); }

void TTranslateDialog::ComputeDefaultClearance() {
  if (!design_) return;
  TValueCountList values;
  CountClearances(*design_, values);
  // A design that yields no positive clearance leaves DefaultClearance at the value it had.
  if (values.MostFrequent() > 0) DefaultClearance = DefaultValue(values.MostFrequent());
}

void TTranslateDialog::ComputeDefaultWidths() {
  if (!design_) return;
  TValuesCount2List pairs;
  CountNetWidths(*design_, pairs);
  // With no widths found, both defaults stay as they were.
  if (pairs.Entries().empty()) return;
  DefaultMinWidth = DefaultValue(pairs.MostFrequent());
  DefaultMaxWidth = DefaultValue(pairs.MostFrequentSecond());
}

bool TTranslateDialog::CountExpansionRules(uint8_t maskLayer, int32_t& defaultValue, CheckBox& box,
                                           const std::string& what) {
  // Each early return leaves the default value and the box's caption and state unchanged. Both
  // callers ignore the result.
  if (!design_ || !mapping_) return false;
  // Goes from host layer to OrCAD name through the loaded mapping, not through LayerMap, so
  // choices made in the grid have no effect here. With the built-in pairs, TopSolder gives "SMTOP"
  // and TopLayer gives "TOP".
  const TLayerMappingPair* maskPair = mapping_->FindByLayer(maskLayer);
  const TLayerMappingPair* topPair = mapping_->FindByLayer(TopLayer);
  if (!maskPair || !topPair) return false;
  // The design layer of exactly that name; position 0 counts as missing.
  auto position = [this](const std::string& name) {
    // Letter case counts here, unlike in FindByName: a design layer "Top" is not found for the
    // pair name "TOP". With equal names the lowest position is taken.
    for (int i = 0; i < DesignLayerCount(); ++i)
      if (DesignLayerName(*design_, i) == name) return i;
    return -1;
  };
  const int m = position(maskPair->Name);
  const int t = position(topPair->Name);
  if (m <= 0 || t <= 0) return false;

  TValueCountList expansions;
  CountPadExpansions(*design_, m, t, expansions);
  defaultValue = DefaultValue(expansions.MostFrequent());
  // A TotalCount of 100 and a MaxCount of 90 give "Create 10" followed by what, which is why the
  // callers' texts begin with a space.
  box.Caption = "Create " + std::to_string(expansions.TotalCount() - expansions.MaxCount()) + what;
  // Equal counts mean there are 0 rules to create, so the box is greyed out. Its Checked state is
  // not changed.
  box.Enabled = expansions.TotalCount() != expansions.MaxCount();
  return true;
}

void TTranslateDialog::CountSolderMaskRules() {
  CountExpansionRules(TopSolder, DefaultSolderMaskExpansion, *CheckBoxImportSolderMaskRule, " Solder &Mask Rules");
}

void TTranslateDialog::CountPasteRules() {
  CountExpansionRules(TopPaste, DefaultPasteMaskExpansion, *CheckBoxImportSolderPasteRules, " Solder &Paste Rules");
}

void TTranslateDialog::CountViaUnderPadRules() {
  // A missing design counts as 0, which also disables the box.
  const int n = design_ ? ViaUnderPadCount(*design_) : 0;
  CheckBoxAllowViaUnderPad->Caption = "Create " + std::to_string(n) + " Allow Via &Under Pad Rules";
  CheckBoxAllowViaUnderPad->Enabled = n != 0;
}

// --- handlers -----------------------------------------------------------------------

void TTranslateDialog::FormActivate(Component&) {
  // Index 1 is "Normal", which DetailLevelOf turns into level 2.
  ComboBoxDetailLevel->SetItemIndex(1);
  ButtonOK->SetFocus();
}

// Once this has run, the null test in CountExpansionRules makes a late call return false.
void TTranslateDialog::FormDestroy(Component&) { mapping_.reset(); }

void TTranslateDialog::Label1Click(Component&) { StringGridAssociations->SetFocus(); }

void TTranslateDialog::StringGridAssociationsClick(Component&) {
  StringGrid& grid = *StringGridAssociations;
  ComboBox& box = *ComboBoxTarselLayers;
  // The list belongs to the layer column of rows that have a LayerMap entry; a click elsewhere
  // puts it away so that it cannot change a row it does not cover.
  if (grid.Col() != LayerColumn || !MappableRow(grid.Row())) {
    box.Visible = false;
    return;
  }
  const int shown = grid.Row() - grid.TopRow();
  // With the widths set in FillMappingGrid this is 103 + 12 + 20 + 2 = 137, just inside the layer
  // column.
  box.Left = grid.ColWidth(NameColumn) + grid.Left + grid.ColWidth(ArrowColumn) + 2;
  // Counts from the first visible row, adding one pixel for the line under each row. With row 5
  // current and row 2 on top, shown is 3 and the list goes to 3 * 18 + 98 + 3 = 155.
  box.Top = shown * GridRowHeight + grid.Top + shown;
  box.Visible = true;
  const std::string& text = grid.Cell(LayerColumn, grid.Row());
  // "Not Imported" is no display name, so it is sent to item 0 directly.
  box.SetItemIndex(text == NotImportedText ? 0 : DisplayNameToLayer(text));
}

void TTranslateDialog::ComboBoxTarselLayersChange(Component&) {
  const int row = StringGridAssociations->Row();
  // Must come before the write to LayerMap, which has no range check of its own.
  if (!MappableRow(row)) return;
  const std::string text = ComboBoxTarselLayers->Text();
  StringGridAssociations->SetCell(LayerColumn, row, text);
  // "Not Imported" is not a display name and so becomes 0. The loaded mapping_ stays as it is; the
  // choice reaches the settings file through "Save As Defaults".
  LayerMap[static_cast<size_t>(row)] = DisplayNameToLayer(text);
  LabelStatus->Caption = MappingStatusText();
}

void TTranslateDialog::StringGridAssociationsColumnMoved(Component&, int, int) {
  ComboBoxTarselLayers->Visible = false;
}

// The list was placed for the old top row, so after scrolling it would lie over a different layer
// than the one it changes. The next click in the grid places it anew.
void TTranslateDialog::StringGridAssociationsTopLeftChanged(Component&) { ComboBoxTarselLayers->Visible = false; }

void TTranslateDialog::StringGridAssociationsKeyPress(Component&, char& key) {
  // Space moves the focus into the list without opening it; F4 and Alt+Down also open it.
  if (key == ' ' && ComboBoxTarselLayers->Visible) ComboBoxTarselLayers->SetFocus();
}

void TTranslateDialog::StringGridAssociationsKeyDown(Component&, uint16_t& key, ShiftState shift) {
  if (key == vk::F4 || (key == vk::Down && shift.Alt)) {
    // The list is opened only if it could take the focus. The key is then zeroed, so that Alt+Down
    // does not also move the grid to the next row. With the list hidden, the key is left for the
    // grid.
    if (ComboBoxTarselLayers->Visible && ComboBoxTarselLayers->SetFocus()) {
      ComboBoxTarselLayers->DroppedDown = true;
      key = 0;
    }
  } else if (key == vk::Enter) {
    ModalResult = mrOk;
    key = 0;
  } else if (key == vk::Escape) {
    ModalResult = mrCancel;
    key = 0;
  }
}

// Enter and Escape end the choice in the in-place list, not the dialog.
void TTranslateDialog::ComboBoxTarselLayersKeyDown(Component&, uint16_t& key, ShiftState) {
  if (key == vk::Enter || key == vk::Escape) {
    ComboBoxTarselLayers->DroppedDown = false;
    StringGridAssociations->SetFocus();
    // Zeroed so that the key is used up here and does not go on to act as the dialog's Enter or
    // Escape.
    key = 0;
  }
}

void TTranslateDialog::ComboBoxTarselLayersKeyPress(Component&, char& key) {
  // 13, 27 and 9 are the characters of Enter, Escape and Tab. Tab is handled here alone, as the
  // key-down handler does not look for it; it returns to the grid like the other two.
  if (key == 13 || key == 27 || key == 9) {
    ComboBoxTarselLayers->DroppedDown = false;
    StringGridAssociations->SetFocus();
  }
}

void TTranslateDialog::CheckBoxViewErrorsKeyDown(Component&, uint16_t& key, ShiftState) {
  if (key == vk::Enter) {
    ModalResult = mrOk;
    key = 0;
  } else if (key == vk::Escape) {
    ModalResult = mrCancel;
    key = 0;
  }
}

void TTranslateDialog::CheckBoxViewErrorsClick(Component&) {
  // The level has a use as long as at least one category is reported, so the list is disabled when
  // the last of the three boxes is cleared.
  ComboBoxDetailLevel->Enabled =
      CheckBoxViewErrors->Checked || CheckBoxViewWarnings->Checked || CheckBoxViewEvents->Checked;
}

// Reads the settings file again, so the grid returns to the defaults last saved there, which need
// not be the built-in ones. Choices made since then are lost.
void TTranslateDialog::ButtonResetDefaultsClick(Component&) { FillMappingGrid(); }

void TTranslateDialog::ButtonSaveDefaultsClick(Component&) {
  if (!design_) return;
  const TSaveLayerMappingResult result = SaveLayerMapping(*design_, LayerMap);
  // A failed write and skipped names are reported separately, since both can happen in one save.
  if (!result.Written) ShowError("Unable to write to " + SettingsFilePath() + ": " + result.Error);
  if (!result.Skipped.empty()) {
    std::string names;
    // Printable is needed because a name may have been refused for the very line break or NUL it
    // contains, which would spoil the message.
    for (const std::string& name : result.Skipped) names += (names.empty() ? "" : ", ") + Printable(name);
    ShowError(CutTo255("These layer names cannot be stored as defaults: " + names));
  }
}

void TTranslateDialog::ButtonOKClick(Component&) {
  const int count = std::min(DesignLayerCount(), LayerMapSize);
  // The list outlives this click for RefusedLayers, so it is emptied first; otherwise rows from an
  // earlier attempt would remain.
  refusedRows_.clear();
  for (int i = 0; i < count; ++i)
    if (DesignLayerType(*design_, i) != 0 && LayerMap[static_cast<size_t>(i)] == 0) refusedRows_.push_back(i);
  if (refusedRows_.empty()) {
    ModalResult = mrOk;
    return;
  }
  // One layer is named at a time, the lowest position first, although refusedRows_ keeps them all.
  const int i = refusedRows_.front();
  ShowError(CutTo255("All used OrCAD layers must be mapped to a Tarsel layer.\r" + DesignLayerName(*design_, i) +
                     " is not mapped and is OrCAD layer type: " + LayerTypeName(DesignLayerType(*design_, i))));
  // Makes the refused layer's row current, so the user is at the right place when the message is
  // closed.
  StringGridAssociations->SetRow(i);
}

// Rows that were given a layer after the refusal are left out, so the list shrinks as the user
// fixes them, without another click on OK.
std::vector<std::string> TTranslateDialog::RefusedLayers() const {
  std::vector<std::string> names;
  for (int row : refusedRows_)
    if (MappableRow(row) && LayerMap[static_cast<size_t>(row)] == 0) names.push_back(DesignLayerName(*design_, row));
  return names;
}

void TTranslateDialog::ButtonCancelClick(Component&) {
  ComboBoxTarselLayers->Visible = false;
  ModalResult = mrCancel;
}

// --- the exports' work ----------------------------------------------------------------

tarsel::TObject* CreateTranslateDialogFor(void* owner, tarsel::TObject* design) {
  auto* pcb = dynamic_cast<TOrcadPCB*>(design);
  // The cast gives null for a null design and for an object of another type alike, and no dialog
  // is made for either.
  if (!pcb) return nullptr;
  // Handed back as a raw pointer that this function does not keep.
  return new TTranslateDialog(owner, pcb);
}

bool RunTranslateDialogModal(tarsel::TObject* dialog) {
  auto* translate = dynamic_cast<TTranslateDialog*>(dialog);
  if (!translate) return false;
  // Returns once the dialog has been closed; a result other than mrOk counts as cancelled. The
  // dialog is not deleted here, so its choices can still be read afterwards.
  return translate->ShowModal() == mrOk;
}
