// What a person does in the importer's dialogs, as orcad-import's options
// say it: a batch presenter whose actions for a dialog are made when that
// dialog appears, from what it then shows (the rows of the layer grid, the
// items of its lists).
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/batch_presenter.h"

namespace orcad_import {

// The captions of the importer's two dialogs.
inline constexpr const char TranslateDialogCaption[] = "OrCAD Layout Importer";
inline constexpr const char ResultDialogCaption[] = "Orcad Translator";
// The start of the importer's error box for a report it could not write.
inline constexpr const char ReportWriteFailedText[] = "Unable to write the report ";

struct LayerChoice {
  std::string OrcadLayer;   // a row's name in the layer grid, any case
  std::string TarselLayer;  // an item of the in-place list, any case ("Not Imported" too)
  std::string From;         // the --layer-map file it came from; empty: --map
};

enum class Accept {
  Ok,           // click "OK" (refused while a used layer is unmapped; Enter in the
                // grid when the only unmapped layers were chosen "Not Imported")
  EnterInGrid,  // press Enter in the layer grid: unmapped layers are not imported
  Cancel,       // click "Cancel"
};

struct DialogChoices {
  std::vector<LayerChoice> Layers;
  std::string DetailLevel;  // empty: as the dialog shows it
  bool ViewErrors = true;
  bool ViewWarnings = true;
  bool ViewEvents = false;
  bool OrcadColours = false;
  bool MaskRules = true;
  bool PasteRules = true;
  bool ViaUnderPad = true;
  bool SaveDefaults = false;
  Accept HowToAccept = Accept::Ok;
  bool ViewReport = false;  // "View Report" on the result dialog
  // Each used layer the dialog's status line names as unmapped, and that no
  // choice names, gets a free Tarsel layer by its OrCAD layer type before
  // "OK" is pressed. The command line's default; --strict-map and
  // --skip-unmapped turn it off.
  bool AutoMap = false;
  bool StrictMap = false;  // --strict-map: "OK" refuses what is left unmapped
  // Without any of --auto-map, --strict-map and --skip-unmapped: a layer no
  // free layer of its type is left for is not imported, and the import goes on.
  bool LeaveOutWhenFull = false;
};

// The layer grid as the choices make it, worked out from what the translate
// dialog shows when it appears: the rows to change, what the command line
// says about them, and what is still left without a layer.
struct LayerPlan {
  struct Row {
    int Index = 0;
    std::string Item;  // an item of the in-place list
  };
  std::vector<Row> Rows;              // in the order they are to be chosen
  std::vector<std::string> Notes;     // choices made by type, names the design lacks
  std::vector<std::string> Faults;    // choices the dialog cannot take
  std::vector<std::string> Unmapped;  // used layers still without a layer: "NAME (TYPE)"
  bool SkipsChosen = false;           // a used layer was chosen "Not Imported"
};
LayerPlan PlanLayers(platform::Form& form, const DialogChoices& choices);
// Makes the plan's choices on the form at once, as a person would in the
// grid (for a dialog on screen: its starting choices).
void ApplyLayerPlan(platform::Form& form, const LayerPlan& plan);
// The command line's line for an import that stops at unmapped layers;
// byType: the automatic mapping found no free layer for them.
std::string UnmappedLayersText(const std::vector<std::string>& layers, bool byType);

// The layer grid as the translate dialog closed with OK: OrCAD layer name
// and Tarsel layer, one pair per name, in row order.
using LayerMapping = std::vector<std::pair<std::string, std::string>>;

class DialogScript : public platform::BatchPresenter {
 public:
  explicit DialogScript(DialogChoices choices);

  int ShowModal(platform::Form& form) override;
  void ShowMessage(const std::string& caption, const std::string& text, platform::MessageKind kind) override;

  // Called with the result dialog's status line when it appears.
  std::function<void(const std::string& status)> OnStatus;
  // Called with a note about a choice the dialog had no use for.
  std::function<void(const std::string& note)> OnNote;

  // The status line of the last result dialog; empty when none was shown.
  const std::string& StatusLine() const { return status_; }
  // Choices the translate dialog cannot take (a Tarsel layer or detail level
  // it does not offer); the dialog was then cancelled.
  const std::vector<std::string>& Faults() const { return faults_; }
  // The mapping the translate dialog closed with OK; empty when it did not.
  const LayerMapping& Mapping() const { return mapping_; }

 private:
  void ScriptTranslateDialog(platform::Form& form);
  void ScriptResultDialog(platform::Form& form);

  DialogChoices choices_;
  std::string status_;
  std::vector<std::string> faults_;
  LayerMapping mapping_;
  bool refusalTold_ = false;  // the refused "OK" was said in the command line's own words
};

}  // namespace orcad_import
