// kicad_export_bench: the KiCad export of a board against its JSON save.
//
//   kicad_export_bench FILE.MAX [--repeat R]
//
// Imports FILE (load and translate into the embedded editor, the translate
// dialog accepted as it proposes) R times, then saves the document as JSON
// and exports it for KiCad (board and project) R times each (default 5) into
// a temporary folder, and prints the smallest time of each with the sizes
// and the export's time over the import's.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "clientapi/client.h"
#include "fake_client.h"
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

using Clock = std::chrono::steady_clock;

// Fractional milliseconds on a steady clock, which setting the system time cannot move: 1500
// microseconds give 1.5.
double Since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: kicad_export_bench FILE.MAX [--repeat R]\n");
    return 2;
  }
  const std::string path = argv[1];
  int repeat = 5;
  if (argc == 4 && std::string(argv[2]) == "--repeat") repeat = std::max(1, std::atoi(argv[3]));
  fixture::FakeClient::Reset();
  fixture::FakeClient::DocumentPath() = path;
  BindClientApi();
  BindPcbApi();

  // The import (load and translate) into a fresh document, timed.
  double importMs = 1e300;
  korvex::Document* document = nullptr;
  for (int i = 0; i < repeat; ++i) {
    korvex::CloseAllDocuments();
    platform::BatchPresenter presenter;
    presenter.For("OrCAD Layout Importer").Click("ButtonOK");
    presenter.SetMessageStream(nullptr);
    platform::SetPresenter(&presenter);
    const auto start = Clock::now();
    TReportManager report;
    report.SetFileName(path);
    THostProgress bar;
    TOrcadLoader loader(report, bar);
    std::unique_ptr<TOrcadPCB> design(loader.Load(path));
    if (!design || loader.LoadStatus >= 392000) {
      std::fprintf(stderr, "kicad_export_bench: %s did not load\n", path.c_str());
      return 1;
    }
    document = korvex::CreateDocument(korvex::DocumentKind::Board, path);
    korvex::SetCurrentDocument(document);
    {
      TOrcadTranslator translator(design.get(), path, korvex::BoardHandleOf(document));
      translator.AttachReport(report);
      if (!translator.Translate()) {
        std::fprintf(stderr, "kicad_export_bench: the translation did not run\n");
        return 1;
      }
    }
    design.reset();
    importMs = std::min(importMs, Since(start));
    platform::SetPresenter(nullptr);
  }

  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("kicad_export_bench." + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string json = (folder / "board.json").string(), pcb = (folder / "board.kicad_pcb").string();
  double jsonMs = 1e300, kicadMs = 1e300;
  std::string error;
  for (int i = 0; i < repeat; ++i) {
    auto start = Clock::now();
    if (!korvex::SaveJson(document, json, &error)) return std::fprintf(stderr, "%s\n", error.c_str()), 1;
    jsonMs = std::min(jsonMs, Since(start));
    start = Clock::now();
    if (!kicad::ExportBoard(*document, pcb, &error)) return std::fprintf(stderr, "%s\n", error.c_str()), 1;
    kicadMs = std::min(kicadMs, Since(start));
  }
  const double mb = 1024.0 * 1024.0;
  std::printf(
      "file %.1f MB: import %.1f ms, JSON save %.1f ms (%.1f MB), KiCad export %.1f ms (%.1f MB board, "
      "%.1f KB project), export / import %.2f; smallest of %d\n",
      std::filesystem::file_size(path) / mb, importMs, jsonMs, std::filesystem::file_size(json) / mb, kicadMs,
      std::filesystem::file_size(pcb) / mb, std::filesystem::file_size(folder / "board.kicad_pro") / 1024.0,
      kicadMs / importMs, repeat);
  std::filesystem::remove_all(folder);
  return 0;
}
