// The choices of a closed translate dialog, as the translator takes them:
// one value made once when the dialog closes with OK.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mapping/layer_mapping.h"

class TTranslateDialog;

struct TTranslateOptions {
  // Default rule values in host units, derived from the design.
  int32_t DefaultClearance = 0;
  int32_t DefaultMinWidth = 0;
  int32_t DefaultMaxWidth = 0;
  int32_t DefaultSolderMaskExpansion = 0;
  int32_t DefaultPasteMaskExpansion = 0;
  uint8_t BoardUnits = 1;  // 1 imperial, 0 metric
  // The option boxes; each starts as the form shows it.
  bool ImportSolderMaskRules = true;
  bool ImportPasteRules = true;
  bool AllowViaUnderPad = true;
  bool UseOrcadColours = false;
  // Host layer code for OrCAD layer positions 0 to 30; 0: not imported.
  TLayerMap LayerMap{};
  // The layers the dialog mapped by type instead of by their built-in name.
  std::vector<TTypeMappedLayer> TypeMappedLayers;
  // The report's detail level (0 to 4) and the categories it is set for.
  uint8_t DetailLevel = 2;
  bool ViewErrors = true;
  bool ViewWarnings = true;
  bool ViewEvents = false;
};

// The level of a "&Detail Level" item: "None" 0, "Brief" 1, "Full" 3,
// "Detailed" 4, any other text (the list's "Normal") 2.
int DetailLevelOf(const std::string& text);

// What the dialog holds: its derived values, its boxes, its layer map and
// the level of its selected detail item.
TTranslateOptions TranslateOptionsOf(const TTranslateDialog& dialog);
