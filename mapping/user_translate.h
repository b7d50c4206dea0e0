// UserTranslate: the translate dialog that stands between loading an OrCAD
// design and translating it. It binds every OrCAD layer to a Tarsel layer,
// takes the report settings and the rule options, and shows five default
// rule values derived from the design (mapping/default_rules.h).
//
// After the dialog closes, TranslateOptionsOf (mapping/translate_options.h)
// takes LayerMap, BoardUnits, the five Default* values, the check boxes'
// Checked and the level of DetailLevelText() in one value for the translator.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "clientapi/server_dialog.h"
#include "mapping/default_rules.h"
#include "mapping/layer_mapping.h"
#include "platform/forms.h"
#include "tarsel/object.h"

class TOrcadPCB;

// "All used layers mapped." or n + " layers require mapping: " and their
// names with their type, "NAME (Documentation)", joined by ", ", for the n used layers (LayerType not 0, positions 0
// to 30) whose layer map entry is 0.
std::string MappingStatusText(const TOrcadPCB* design, const TLayerMap& layerMap);

class TTranslateDialog : public TServerDialog, public tarsel::TObject {
 public:
  // Create(owner, design): the form, then FillMappingGrid, ReadBoardUnits,
  // ComputeDefaultClearance, ComputeDefaultWidths, CountSolderMaskRules,
  // CountPasteRules, CountViaUnderPadRules. The design is borrowed; the
  // owner (may be null) is kept only as the form's owner component.
  TTranslateDialog(void* owner, TOrcadPCB* design);
  ~TTranslateDialog() override;

  TOrcadPCB* Design() const { return design_; }
  void* Owner() const { return owner_; }
  const TLayerMapping* StoredMapping() const { return mapping_.get(); }
  // The text of the selected "&Detail Level" item ("Normal" once shown).
  std::string DetailLevelText() const { return ComboBoxDetailLevel->Text(); }

  // Label1FileName shows the path without its folder.
  void SetFileNameLabel(const std::string& path);

  void FillMappingGrid();
  void ReadBoardUnits();
  void ComputeDefaultClearance();
  void ComputeDefaultWidths();
  void CountSolderMaskRules();
  void CountPasteRules();
  void CountViaUnderPadRules();
  std::string MappingStatusText() const { return ::MappingStatusText(design_, LayerMap); }
  // A length in file units as whole mils (half to even), in host units.
  int32_t DefaultValue(double fileUnits) const;

  // --- handlers ---
  void FormActivate(platform::Component& sender);
  void FormDestroy(platform::Component& sender);
  void Label1Click(platform::Component& sender);
  void StringGridAssociationsClick(platform::Component& sender);
  void ComboBoxTarselLayersChange(platform::Component& sender);
  void StringGridAssociationsColumnMoved(platform::Component& sender, int fromIndex, int toIndex);
  void StringGridAssociationsTopLeftChanged(platform::Component& sender);
  void StringGridAssociationsKeyPress(platform::Component& sender, char& key);
  void StringGridAssociationsKeyDown(platform::Component& sender, uint16_t& key, platform::ShiftState shift);
  void ComboBoxTarselLayersKeyDown(platform::Component& sender, uint16_t& key, platform::ShiftState shift);
  void ComboBoxTarselLayersKeyPress(platform::Component& sender, char& key);
  void CheckBoxViewErrorsKeyDown(platform::Component& sender, uint16_t& key, platform::ShiftState shift);
  void CheckBoxViewErrorsClick(platform::Component& sender);
  void ButtonResetDefaultsClick(platform::Component& sender);
  void ButtonSaveDefaultsClick(platform::Component& sender);
  void ButtonOKClick(platform::Component& sender);
  void ButtonCancelClick(platform::Component& sender);

  // --- controls of the form definition ---
  platform::PageControl* PageControl1;
  platform::TabSheet* TabSheet1;
  platform::Label* LabelOrCADFileName;
  platform::Label* Label1FileName;
  platform::RichEdit* RichEdit1;
  platform::Label* Label1;
  platform::Bevel* Bevel1;
  platform::StringGrid* StringGridAssociations;
  platform::ComboBox* ComboBoxTarselLayers;
  platform::Panel* Panel1;
  platform::Label* Label4;
  platform::Label* LabelStatus;
  platform::Button* ButtonResetDefaults;
  platform::Button* ButtonSaveDefaults;
  platform::Label* Label3;
  platform::Bevel* Bevel3;
  platform::CheckBox* CheckBoxViewErrors;
  platform::CheckBox* CheckBoxViewWarnings;
  platform::CheckBox* CheckBoxViewEvents;
  platform::Label* Label5;
  platform::ComboBox* ComboBoxDetailLevel;
  platform::Label* LabelOptions;
  platform::Bevel* BevelOptions;
  platform::CheckBox* CheckBoxColorRules;
  platform::Label* LabelDesignRules;
  platform::Bevel* BevelDesignRules;
  platform::CheckBox* CheckBoxImportSolderMaskRule;
  platform::CheckBox* CheckBoxImportSolderPasteRules;
  platform::CheckBox* CheckBoxAllowViaUnderPad;
  platform::Button* ButtonOK;
  platform::Button* ButtonCancel;

  // --- state ---
  TLayerMap LayerMap{};
  uint8_t BoardUnits = 1;
  int32_t DefaultClearance = 0;
  int32_t DefaultMinWidth = 0;
  int32_t DefaultMaxWidth = 0;
  int32_t DefaultSolderMaskExpansion = 0;
  int32_t DefaultPasteMaskExpansion = 0;
  // The layers FillMappingGrid mapped by type instead of by their name.
  std::vector<TTypeMappedLayer> TypeMappedLayers;
  // The used layers "OK" refused last, that are still unmapped: the reason
  // the dialog did not close with OK; empty when "OK" refused nothing or
  // every refused layer has been mapped since.
  std::vector<std::string> RefusedLayers() const;

 private:
  void BuildForm();
  // The mask and paste counts: the pads' expansion between the layer of the
  // first pair mapped to maskLayer and that of the first mapped to Top Layer.
  bool CountExpansionRules(uint8_t maskLayer, int32_t& defaultValue, platform::CheckBox& box, const std::string& what);
  // Row i can hold a choice: a design layer with a layer map entry.
  bool MappableRow(int row) const;
  int DesignLayerCount() const;

  void* owner_;
  std::vector<int> refusedRows_;            // the rows the last refused "OK" found unmapped
  std::unique_ptr<TLayerMapping> mapping_;  // owned
  TOrcadPCB* design_;                       // borrowed
};

// The two exports' work. A design that is not a TOrcadPCB (or nil) gives no
// dialog; a nil or foreign dialog does not run and answers false.
tarsel::TObject* CreateTranslateDialogFor(void* owner, tarsel::TObject* design);
bool RunTranslateDialogModal(tarsel::TObject* dialog);
