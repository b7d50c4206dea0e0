// Runs a whole board import on arbitrary bytes: the loader with its report,
// the translate dialog accepted by the batch presenter as it proposes the
// layer mapping, the translation into a new board of the embedded editor,
// the board saved as JSON, SVG and KiCad text, and the report file at the
// detailed level.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "clientapi/client.h"
#include "fake_client.h"
#include "fuzz_files.h"
#include "host/kicad/kicad_export.h"
#include "host/korvex/korvex.h"
#include "orcad/orcad_loader.h"
#include "orcad/orcad_pcb.h"
#include "pcbmodel/host_progress.h"
#include "pcbmodel/pcbapi_binding.h"
#include "platform/batch_presenter.h"
#include "platform/presenter.h"
#include "report/report_manager.h"
#include "translate/translator.h"

namespace {

struct Setup {
  Setup() {
    Folder = fuzzfiles::MakeFolder("orcad-import-fuzz");
    // The stored layer mapping is read from (and may be written to) the
    // app-data folder: keep it inside the fuzzer's folder.
    setenv("HOME", Folder.c_str(), 1);
    setenv("APPDATA", Folder.c_str(), 1);
    setenv("XDG_CONFIG_HOME", Folder.c_str(), 1);
    fixture::FakeClient::Reset();
    Design = Folder + "/FUZZ.MAX";
    fixture::FakeClient::DocumentPath() = Design;
    BindClientApi();
    BindPcbApi();
  }
  std::string Folder;
  std::string Design;
};

Setup& TheSetup() {
  static Setup setup;
  return setup;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Setup& s = TheSetup();
  fuzzfiles::WriteInput(s.Design, data, size);

  platform::BatchPresenter presenter;
  presenter.SetMessageStream(nullptr);
  presenter.SetFallback(platform::Fallback::Cancel);
  presenter.For("OrCAD Layout Importer").Choose("ComboBoxDetailLevel", "Detailed").Click("ButtonOK");
  platform::SetPresenter(&presenter);

  TReportManager report;
  report.SetFileName(s.Design);
  THostProgress bar;
  TOrcadLoader loader(report, bar);
  std::unique_ptr<TOrcadPCB> design(loader.Load(s.Design));
  if (!design) std::abort();  // the file was just written

  if (loader.LoadStatus < LoadFailureLimit && design->GetDb()) {
    korvex::Document* document = korvex::CreateDocument(korvex::DocumentKind::Board, s.Design);
    if (!document) std::abort();
    korvex::SetCurrentDocument(document);
    {
      TOrcadTranslator translator(design.get(), s.Design, korvex::BoardHandleOf(document));
      translator.AttachReport(report);
      translator.Translate();
    }
    // Whatever the translation made, each writer must write it whole.
    std::string error;
    const std::string json = s.Folder + "/FUZZ.PcbDoc.json", svg = s.Folder + "/FUZZ.svg";
    if (!korvex::SaveJson(document, json, &error) || !korvex::SaveSvg(document, svg, &error)) std::abort();
    if (kicad::BoardText(*document).empty()) std::abort();
    std::remove(json.c_str());
    std::remove(svg.c_str());
  }
  report.SetLoadEventLevel(4);
  report.SetLoadWarningLevel(4);
  report.SetLoadErrorLevel(4);
  report.WriteReport();
  if (report.ReportFileName.empty()) std::abort();
  std::remove(report.ReportFileName.c_str());

  design.reset();
  korvex::CloseAllDocuments();
  platform::SetPresenter(nullptr);
  return 0;
}
