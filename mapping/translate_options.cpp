/*
 * Copies the state of a translate dialog into a plain value that no longer depends on the form,
 * turning the detail item's text into a number on the way.
 */
#include "mapping/translate_options.h"

#include "mapping/user_translate.h"

// The comparison is exact, letter case included, so "full" gives 2 and not 3.
int DetailLevelOf(const std::string& text) {
  if (text == "None") return 0;
  if (text == "Brief") return 1;
  if (text == "Full") return 3;
  if (text == "Detailed") return 4;
  return 2;
}

TTranslateOptions TranslateOptionsOf(const TTranslateDialog& dialog) {
  TTranslateOptions o;
  o.DefaultClearance = dialog.DefaultClearance;
  o.DefaultMinWidth = dialog.DefaultMinWidth;
  o.DefaultMaxWidth = dialog.DefaultMaxWidth;
  o.DefaultSolderMaskExpansion = dialog.DefaultSolderMaskExpansion;
  o.DefaultPasteMaskExpansion = dialog.DefaultPasteMaskExpansion;
  o.BoardUnits = dialog.BoardUnits;
  // Checked is taken as it stands, also for a box the dialog has disabled because it has no rules
  // to create.
  o.ImportSolderMaskRules = dialog.CheckBoxImportSolderMaskRule->Checked;
  o.ImportPasteRules = dialog.CheckBoxImportSolderPasteRules->Checked;
  o.AllowViaUnderPad = dialog.CheckBoxAllowViaUnderPad->Checked;
  o.UseOrcadColours = dialog.CheckBoxColorRules->Checked;
  o.LayerMap = dialog.LayerMap;
  o.DetailLevel = static_cast<uint8_t>(DetailLevelOf(dialog.DetailLevelText()));
  o.ViewErrors = dialog.CheckBoxViewErrors->Checked;
  o.ViewWarnings = dialog.CheckBoxViewWarnings->Checked;
  o.ViewEvents = dialog.CheckBoxViewEvents->Checked;
  o.TypeMappedLayers = dialog.TypeMappedLayers;
  return o;
}
