// Every real OrCAD file of the shared folder loads completely, without a
// load error or warning.
#include "support/realdata.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "orcad/orcad_loader.h"
#include "pcbmodel/host_progress.h"
#include "report/report_manager.h"
#include "support/host_doubles.h"

namespace fs = std::filesystem;

namespace {

// Walks the framing independently: the body size of the last record, and
// the number of records of each kind.
int32_t LastRecordSize(const fs::path& path, std::map<int, int>& kinds) {
  std::ifstream in(path, std::ios::binary);
  int32_t last = -1;
  unsigned char h[4];
  while (in.read(reinterpret_cast<char*>(h), 4)) {
    int16_t kind = static_cast<int16_t>(h[0] | h[1] << 8);
    int16_t size = static_cast<int16_t>(h[2] | h[3] << 8);
    ++kinds[kind];
    last = size;
    in.seekg(size, std::ios::cur);
  }
  return last;
}

}  // namespace

TEST(RealData, EveryFileLoadsCompletely) {
  auto files = fixture::RealDataFiles();
  if (files.empty()) GTEST_SKIP() << "IMPORTER_REALDATA holds no OrCAD files";
  fixture::RecordingPresenter presenter;
  fixture::ProgressRecorder progress;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    std::map<int, int> kinds;
    int32_t endSize = LastRecordSize(file, kinds);
    TReportManager report;
    THostProgress bar;
    TOrcadLoader loader(report, bar);
    std::unique_ptr<TOrcadPCB> pcb(loader.Load(file.string()));
    ASSERT_TRUE(pcb);
    EXPECT_EQ(loader.LoadStatus, endSize);
    EXPECT_LT(loader.LoadStatus, LoadFailureLimit);
    EXPECT_EQ(report.LoadErrorCount, 0);
    EXPECT_EQ(report.LoadWarningCount, 0);
    ASSERT_NE(pcb->GetDb(), nullptr);
    EXPECT_GT(TOrcadDbRec(pcb->GetDb()).InchFactor(), 0.0);
    EXPECT_EQ(pcb->Layers.size(), static_cast<size_t>(kinds[rkLayer]));
    EXPECT_EQ(pcb->Components.size(), static_cast<size_t>(kinds[rkComponent]));
    EXPECT_EQ(pcb->Errors.size(), static_cast<size_t>(kinds[rkError]));
    // Real layers carry their three names: no placeholder joins the table.
    EXPECT_EQ(pcb->Names.size(), static_cast<size_t>(kinds[rkName] + kinds[rkNote]));
    EXPECT_EQ(report.Names.Texts(), std::vector<std::string>(pcb->Names.begin(), pcb->Names.end()));
    // Every layer's full name binds to a name of the table.
    for (size_t i = 0; i < pcb->Layers.size(); ++i)
      EXPECT_LT(TOrcadLayerRec(pcb->GetLayer(static_cast<int32_t>(i))).FullName(), pcb->NameCount());
  }
  EXPECT_TRUE(presenter.Messages.empty());
}
