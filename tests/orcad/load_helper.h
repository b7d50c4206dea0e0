// Loads fixture bytes through TOrcadLoader with a report manager attached (or another log),
// recording message boxes and progress calls.
#pragma once

#include <memory>
#include <string>

#include "maxwriter/max_builder.h"
#include "orcad/orcad_loader.h"
#include "pcbmodel/host_progress.h"
#include "report/report_manager.h"
#include "support/host_doubles.h"

struct LoadResult {
  std::unique_ptr<TOrcadPCB> Pcb;
  int32_t Status = 0;
  std::unique_ptr<TReportManager> Report = std::make_unique<TReportManager>();
  fixture::RecordingPresenter Presenter;
  fixture::ProgressRecorder Progress;
  std::string Path;

  std::vector<std::string> Messages() const { return Presenter.Texts(); }
};

// log: what the loader tells instead of the result's report.
inline std::unique_ptr<LoadResult> LoadFixture(const fixture::MaxFileBuilder& b, TLoadLog* log = nullptr) {
  auto r = std::make_unique<LoadResult>();
  fixture::TempDir dir;
  r->Path = b.WriteTo(dir.File("BOARD.MAX"));
  THostProgress bar;
  TOrcadLoader loader(log ? *log : *r->Report, bar);
  r->Pcb.reset(loader.Load(r->Path));
  r->Status = loader.LoadStatus;
  return r;
}
