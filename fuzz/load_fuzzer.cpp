// Loads arbitrary bytes as an OrCAD Layout file with a report manager
// attached, then writes the report at the detailed level into a temporary
// folder that the fake client names as the host document's folder.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "clientapi/client.h"
#include "fake_client.h"
#include "fuzz_files.h"
#include "orcad/orcad_loader.h"
#include "pcbmodel/host_progress.h"
#include "pcbmodel/pcbapi_binding.h"
#include "platform/presenter.h"
#include "report/report_manager.h"

namespace {

// Message boxes (version and pad-count notices) are swallowed.
class SilentPresenter : public platform::Presenter {
 public:
  int ShowModal(platform::Form&) override { return 2; }
  void ShowMessage(const std::string&, const std::string&, platform::MessageKind) override {}
  bool ChooseFile(const platform::FileDialogRequest&, std::string&) override { return false; }
};

struct Setup {
  Setup() {
    Folder = fuzzfiles::MakeFolder("orcad-load-fuzz");
    platform::SetPresenter(&Presenter);
    ResetPcbApiToDefaults();
    fixture::FakeClient::Reset();
    fixture::FakeClient::DocumentPath() = Folder + "/Host.PcbDoc";
    if (FILE* f = std::fopen(fixture::FakeClient::DocumentPath().c_str(), "wb")) std::fclose(f);
    BindClientApi();
    Design = Folder + "/FUZZ.MAX";
  }
  std::string Folder;
  std::string Design;
  SilentPresenter Presenter;
};

Setup& TheSetup() {
  static Setup setup;
  return setup;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Setup& s = TheSetup();
  fuzzfiles::WriteInput(s.Design, data, size);

  TReportManager report;
  report.SetFileName(s.Design);
  THostProgress bar;
  TOrcadLoader loader(report, bar);
  std::unique_ptr<TOrcadPCB> pcb(loader.Load(s.Design));
  if (!pcb) std::abort();  // the file was just written
  if (loader.LoadStatus < LoadFailureLimit && loader.LoadStatus <= 0) std::abort();

  // Every look-up stays inside the design.
  for (int32_t i = -1; i <= static_cast<int32_t>(pcb->Layers.size()); ++i) {
    TOrcadLayerRec layer(pcb->GetLayer(i));
    (void)pcb->GetName(layer.FullName());
  }
  for (const auto& fp : pcb->Footprints) {
    TOrcadFootprintRec r(fp.get());
    for (int32_t k = 0; k < r.PadsInBody(); ++k) (void)pcb->GetName(r.Pad(k).Name());
  }

  report.SetLoadEventLevel(4);
  report.SetLoadWarningLevel(4);
  report.SetLoadErrorLevel(4);
  report.WriteReport();
  if (report.ReportFileName.empty()) std::abort();
  return 0;
}
