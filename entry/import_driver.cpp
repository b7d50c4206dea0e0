// The import driver.
#include "entry/import_driver.h"

#include <memory>

#include "common/helpers.h"
#include "entry/module_state.h"
#include "entry/recognition.h"
#include "entry/translation_complete.h"
#include "orcad/orcad_format.h"
#include "orcad/orcad_loader.h"
#include "orcad/orcad_pcb.h"
#include "pcbmodel/host_progress.h"
#include "platform/forms.h"
#include "report/report_manager.h"
#include "report/report_sinks.h"
#include "translate/translator.h"

namespace {

// A design may exist and still count as failed, when the loader's status has reached
// LoadFailureLimit.
bool LoadFailed(const TOrcadLoader& loader, const TOrcadPCB* design) {
  return design == nullptr || loader.LoadStatus >= LoadFailureLimit;
}

bool HasWarnings(const TReportManager& report) { return report.LoadWarningCount > 0 || report.ImportWarningCount > 0; }

// The result dialog's status line: failure, the warning count or success.
std::string StatusText(bool succeeded, const TReportManager& report) {
  // Failure is tested first, so a failed import that also has warnings shows the failure text and
  // not a count.
  if (!succeeded) return StatusFailedText;
  if (!HasWarnings(report)) return StatusSuccessfulText;
  // Widening the first count makes the sum 64-bit, so it cannot overflow; 3 load and 2 import
  // warnings are reported as 5.
  return StatusCompleteText(static_cast<int64_t>(report.LoadWarningCount) + report.ImportWarningCount);
}

// The result dialog; the report is opened when the dialog closes with
// "Close" and "View Report" checked.
void ShowResult(bool succeeded, const TReportManager& report) {
  auto dialog = std::make_unique<TTranslationStatus>(nullptr);
  dialog->CheckBoxViewReport->Checked = !succeeded || HasWarnings(report);
  // After a success without warnings the label keeps the caption the dialog was built with.
  if (!succeeded || HasWarnings(report)) dialog->LabelStatus->Caption = StatusText(succeeded, report);
  const int result = dialog->ShowModal();
  if (result == platform::mrOk && dialog->CheckBoxViewReport->Checked) OpenReportInHost(report.ReportFileName);
}

}  // namespace

bool RunImport(const std::string& fileName, bool library) {
  // Cutting comes before recognition, so the file tested, loaded and reported goes by one and the
  // same name.
  const std::string name = CutTo255(fileName);
  if (!IsOrcadLayoutFile(name)) return false;

  auto report = std::make_unique<TReportManager>();
  report->SetFileName(name);

  // Stays false when loading fails, since translation is then skipped.
  bool succeeded = false;
  {
    // Declared before the loader, which is given a reference to it, and so destroyed after it.
    THostProgress progress;
    auto loader = std::make_unique<TOrcadLoader>(*report, progress);
    std::unique_ptr<TOrcadPCB> design(loader->Load(name));
    if (!LoadFailed(*loader, design.get())) {
      // The translator gets a bare pointer; the design stays owned by the unique_ptr above and
      // outlives it.
      auto translator = std::make_unique<TOrcadTranslator>(design.get(), name, TargetBoard);
      translator->AttachReport(*report);
      succeeded = library ? translator->TranslateLibrary() : translator->Translate();
    }
    // The translator, then the design, then the loader go here.
  }
  // The report is written before the dialog is shown, because closing the dialog may open it.
  report->WriteReport();
  if (ReportAsJson) report->WriteJsonReport(StatusText(succeeded, *report));
  ShowResult(succeeded, *report);
  return succeeded;
}

tarsel::TObject* LoadDesignForCaller(const std::string& fileName) {
  const std::string name = CutTo255(fileName);
  if (!IsOrcadLayoutFile(name)) return nullptr;
  TUnreportedLoadLog log;
  THostProgress progress;
  auto loader = std::make_unique<TOrcadLoader>(log, progress);
  std::unique_ptr<TOrcadPCB> design(loader->Load(name));
  // Returning here also frees a design that loaded only in part.
  if (LoadFailed(*loader, design.get())) return nullptr;
  // Ownership passes to the caller, while the loader, progress and log end with this call.
  return design.release();
}
