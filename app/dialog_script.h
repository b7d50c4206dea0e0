// What a person does in the importer's dialogs, as orcad-import's options
// say it: a batch presenter whose actions for a dialog are made when that
// dialog appears, from what it then shows (the rows of the layer grid, the
// items of its lists).
#pragma once

#include <functional>
#include <string>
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
};

enum class Accept {
  Ok,           // click "OK" (refused while a used layer is unmapped)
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
};

class DialogScript : public platform::BatchPresenter {
 public:
  explicit DialogScript(DialogChoices choices);

  int ShowModal(platform::Form& form) override;

  // Called with the result dialog's status line when it appears.
  std::function<void(const std::string& status)> OnStatus;
  // Called with a note about a choice the dialog had no use for.
  std::function<void(const std::string& note)> OnNote;

  // The status line of the last result dialog; empty when none was shown.
  const std::string& StatusLine() const { return status_; }
  // Choices the translate dialog cannot take (a Tarsel layer or detail level
  // it does not offer); the dialog was then cancelled.
  const std::vector<std::string>& Faults() const { return faults_; }

 private:
  void ScriptTranslateDialog(platform::Form& form);
  void ScriptResultDialog(platform::Form& form);

  DialogChoices choices_;
  std::string status_;
  std::vector<std::string> faults_;
};

}  // namespace orcad_import
