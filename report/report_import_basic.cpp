// The import operations that need no host object: sections, missing records,
// errors and the detail levels.
#include "pcbmodel/layers.h"
#include "report/report_manager.h"

// A section is a heading between two blank lines, all at level 1, so it shows whenever import
// events are listed at all. A section without a heading of its own leaves just the two blank
// lines.
void TReportManager::StartImportSection(TImportSection section) {
  const char* heading = nullptr;
  switch (section) {
    case isNet:
      heading = "Import Events: Net Infomation.";
      break;
    case isComponent:
      heading = "Import Events: Component Infomation.";
      break;
    case isLibraryComponent:
      heading = "Import Events: Library Component Infomation.";
      break;
    case isText:
      heading = "Import Events: Static Text Infomation.";
      break;
    case isDetailTrack:
      heading = "Import Events: Detail Track Information.";
      break;
    case isLayer:
      heading = "Import Events: Layer Information.";
      break;
    case isSignalTrack:
      heading = "Import Events: Signal Track Information.";
      break;
    default:
      break;
  }
  // Headings belong to no event; the next AddImportEvent sets its own kind again.
  ImportEvents.CurrentKind = -1;
  ImportEvents.Add("", 1);
  if (heading) ImportEvents.Add(heading, 1);
  ImportEvents.Add("", 1);
}

// Only a cancel by the user gets a line here; other kinds are just counted. Unmapped layers have
// AddUnmappedLayersError, which raises the count itself, so calling both for one error would count
// it twice.
void TReportManager::AddImportError(TImportErrorKind kind) {
  ++ImportErrorCount;
  ImportErrors.CurrentKind = kind;
  if (kind == ixUserCancel) ImportErrors.Add("ERROR: User Canceled Abort.", 1);
}

void TReportManager::AddUnmappedLayersError(const std::vector<std::string>& layers) {
  ++ImportErrorCount;
  ImportErrors.CurrentKind = ixUnmappedLayers;
  std::string names;
  // The separator goes before every name but the first: "TOP" and "BOTTOM" give "TOP, BOTTOM".
  for (const std::string& name : layers) names += (names.empty() ? "" : ", ") + name;
  ImportErrors.Add("ERROR: The import stopped: used OrCAD layers are not mapped to a Tarsel layer.", 1);
  ImportErrors.Add("          Not mapped: " + names, 2);
}

// Continues the warning added just before: it neither raises the count nor sets a kind, so its
// line takes the kind still in CurrentKind. Call it directly after that warning, before another
// one is added.
void TReportManager::AddWarningPlace(const std::string& footprint, const std::string& component, int32_t x, int32_t y) {
  const std::string at = CoordToText(true, x) + ", " + CoordToText(true, y);
  // The short form needs both names empty; one known name is enough for the long one.
  if (footprint.empty() && component.empty())
    ImportWarnings.Add("          At " + at + ".", 2);
  else
    ImportWarnings.Add("          Footprint " + footprint + " of component " + component + " at " + at + ".", 2);
}

void TReportManager::AddLayerWarning(TImportWarningKind kind, const std::string& layerName,
                                     const std::string& layerType, int32_t nameLayer, int32_t typeLayer) {
  ++ImportWarningCount;
  ImportWarnings.CurrentKind = kind;
  // The count and the kind are already set at this point, so another kind is counted but writes no
  // line.
  if (kind != iwLayerMappedByType) return;
  // A typeLayer of 0 means that the layer's type leads to no host layer.
  const std::string target =
      typeLayer != 0 ? "mapped to " + LayerToDisplayName(static_cast<uint8_t>(typeLayer)) : "not imported";
  ImportWarnings.Add("WARNING: Layer " + layerName + " is " + target + " by its type, not to " +
                         LayerToDisplayName(static_cast<uint8_t>(nameLayer)) + " by its name.",
                     1);
  ImportWarnings.Add(
      "          It is a " + layerType + " layer; the built-in mapping of its name would put it on copper.", 2);
}

// What owner names changes with kind: a component, a footprint, a pad or a net. The argument
// component is used only for a missing base footprint, where owner is the footprint. Each case
// tells at level 1 what is missing and at level 2 what the import does instead.
void TReportManager::AddMissingRecord(TImportWarningKind kind, int32_t number, const std::string& owner,
                                      const std::string& component) {
  ++ImportWarningCount;
  ImportWarnings.CurrentKind = kind;
  const std::string n = std::to_string(number);
  switch (kind) {
    case iwMissingFootprint:
      ImportWarnings.Add("WARNING: Footprint " + n + " of component " + owner + " does not exist.", 1);
      ImportWarnings.Add("          The component is imported without its pads.", 2);
      break;
    case iwMissingBaseFootprint:
      ImportWarnings.Add("WARNING: Base footprint " + n + " of footprint " + owner + " does not exist.", 1);
      ImportWarnings.Add("          The footprint's own name is used as the pattern of component " + component + ".",
                         2);
      break;
    case iwMissingPackage:
      ImportWarnings.Add("WARNING: Package " + n + " of component " + owner + " does not exist.", 1);
      ImportWarnings.Add("          Its pads are imported with pin type 0.", 2);
      break;
    case iwMissingPadStack:
      ImportWarnings.Add("WARNING: Pad stack " + n + " of pad " + owner + " does not exist.", 1);
      ImportWarnings.Add("          The pad is not imported.", 2);
      break;
    case iwMissingViaPadStack:
      ImportWarnings.Add("WARNING: Via pad stack " + n + " of net " + owner + " does not exist.", 1);
      ImportWarnings.Add("          The via is not imported.", 2);
      break;
    default:
      break;
  }
}

// Each flag covers the load list and the import list of its sort together; a false flag leaves
// both levels as they were. Level 0 for all three sorts makes WriteReport return without writing a
// file.
void TReportManager::SetDetailLevels(uint8_t level, bool errors, bool warnings, bool events) {
  if (errors) {
    SetLoadErrorLevel(level);
    SetImportErrorLevel(level);
  }
  if (warnings) {
    SetLoadWarningLevel(level);
    SetImportWarningLevel(level);
  }
  if (events) {
    SetLoadEventLevel(level);
    SetImportEventLevel(level);
  }
}
